#pragma once
// The game's version, the one the build defines (the project's version), and the comparison of
// the dotted versions the game server offers with it.
#include <string>

// "1.0.0" and the like, as `norrik --version` prints it.
const char* gameVersion();

// Whether offered is a later dotted version than current, compared part by part as whole numbers
// ("1.0.10" is after "1.0.9"; missing parts count as 0, so "1.2" equals "1.2.0"). A text that is
// not a dotted version of digits is never newer.
bool isNewerVersion(const std::string& offered, const std::string& current);
