/*
 * Picks the Graph address by precedence, turning a listening address into one that can be
 * connected to.
 */
#include "facebook/graph_address.h"

namespace server {

std::string graphBaseUrl(const std::string& configured, bool devFacebook, const std::string& host, int httpPort) {
    if (!configured.empty()) return configured;
    if (!devFacebook) return kFacebookGraphUrl;
    std::string reachable = host == "0.0.0.0" ? "127.0.0.1" : host == "::" ? "::1" : host;
    // A colon marks an IPv6 address, which needs brackets before a port: "::" gives "[::1]".
    if (reachable.find(':') != std::string::npos) reachable = "[" + reachable + "]";
    return "http://" + reachable + ":" + std::to_string(httpPort) + "/graph";
}

}  // namespace server
