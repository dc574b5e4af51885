#pragma once
// What stored text must be: valid UTF-8, so that every JSON answer made of it is valid too; and
// for names others see, free of the characters that hide or turn text around (bidirectional
// overrides such as U+202E, zero-width marks, C0 and C1 controls), which would let one name
// pass for another or reorder the line it is shown in.
#include <string>
#include <string_view>

namespace server {

// Shortest forms only, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view text);

// True for valid UTF-8 holding none of the invisible or reordering characters.
bool isShowableName(std::string_view text);

// The name as it can be shown: invalid bytes become U+FFFD, the invisible characters go.
std::string showableName(std::string_view text);

} // namespace server
