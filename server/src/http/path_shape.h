#pragma once
// What the log says of a request's path. A path the server serves is logged with its id-like
// segments (digits, long tokens) as "<id>"; any other path only by its size, since it may be
// anything a stranger typed, a forged log line included.
#include <string>
#include <string_view>

namespace server {

std::string servedPathShape(std::string_view path);
std::string unknownPathShape(std::string_view path);

} // namespace server
