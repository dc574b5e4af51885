#pragma once
// Opens a web address with the platform's opener (the desktop's browser). Addresses come from
// the game server, so only http and https ones are opened; anything else (a file, a script, a
// program's own scheme) is refused and logged. Tests put a recorder in place of the browser.
#include <functional>
#include <string>

// True when the address was handed to the opener.
bool openWebLink(const std::string& link);

// Replaces the platform's opener; nullptr puts it back.
void setUrlOpener(std::function<void(const std::string&)> opener);
