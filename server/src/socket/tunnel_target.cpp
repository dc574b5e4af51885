/*
 * Cuts a url down to its "/varn/" path and query, or gives nothing when it does not fit. The host
 * is only skipped over to find where the path starts; the path is then checked apart from the
 * query.
 */
#include "socket/tunnel_target.h"

namespace server {
namespace {

const std::string kPrefix = "/varn/";

bool hasScheme(const std::string& url, const std::string& scheme)
{
    return url.compare(0, scheme.size(), scheme) == 0;
}

}  // namespace

std::optional<std::string> tunnelTarget(const std::string& url)
{
    std::string rest;
    if (hasScheme(url, "http://") || hasScheme(url, "https://")) {
        const std::size_t hostStart = url.find("//") + 2;
        const std::size_t pathStart = url.find('/', hostStart);
        if (pathStart == std::string::npos) return std::nullopt;
        rest = url.substr(pathStart);
    } else if (!url.empty() && url.front() == '/') {
        rest = url;
    } else {
        return std::nullopt;
    }
    const std::size_t queryStart = rest.find_first_of("?#");
    const std::string path = rest.substr(0, queryStart);
    // The first match counts: "/base/varn/x" gives "/varn/x", while "/varn/a/varn/b" leaves
    // "a/varn/b" and is refused for its slash.
    const std::size_t at = path.find(kPrefix);
    if (at == std::string::npos) return std::nullopt;
    const std::string endpoint = path.substr(at + kPrefix.size());
    // One endpoint name, nothing that climbs, hides a separator or smuggles bytes.
    if (endpoint.empty() || endpoint.find_first_of("/\\%") != std::string::npos) return std::nullopt;
    if (endpoint.find("..") != std::string::npos) return std::nullopt;
    // Covers the query and fragment too, which the endpoint checks above do not see.
    for (unsigned char c : rest)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    std::string target = path.substr(at);
    if (queryStart != std::string::npos && rest[queryStart] == '?') {
        // The fragment is dropped: "/varn/a?x=1#y" becomes "/varn/a?x=1".
        const std::size_t fragment = rest.find('#', queryStart);
        target += rest.substr(queryStart, fragment == std::string::npos ? std::string::npos : fragment - queryStart);
    }
    return target;
}

}  // namespace server
