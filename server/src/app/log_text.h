#pragma once
// Whatever reaches the log from outside (a path, a name, a database's message) is one field of
// one line: control characters and backslashes are written as escapes, so a "%0A" decoded in
// a path cannot start a forged line and a multi-line error stays on its line.
#include <string>
#include <string_view>

namespace server {

// Bytes below 0x20, 0x7f and '\' as "\n", "\t", "\r", "\\" or "\xNN"; every other byte as it is.
std::string escapedForLog(std::string_view text);

} // namespace server
