#pragma once
// Where the server checks Facebook tokens: the address given on the command line, else the
// development stand-in on the server's own web port when it is on, else Facebook's Graph.
#include <string>

namespace server {

inline constexpr const char* kFacebookGraphUrl = "https://graph.facebook.com";

// host: the address the web port listens on; an any-address is reached through loopback.
std::string graphBaseUrl(const std::string& configured, bool devFacebook, const std::string& host, int httpPort);

}  // namespace server
