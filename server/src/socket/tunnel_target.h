#pragma once
// The tunnel (command 16) carries the full url the client would have fetched. The server never
// fetches it: it keeps only the path and query, and only when the path is one of its own
// "/varn/" endpoints, so the tunnel cannot become a way into other hosts or other paths.
#include <optional>
#include <string>

namespace server {

// "/varn/<endpoint>[?query]" out of "http[s]://<host>[:port][/base]/varn/..." or of a bare
// "/varn/..." path; nothing for any other url. A base path before "/varn/" is dropped: the
// game's base url may carry one.
std::optional<std::string> tunnelTarget(const std::string& url);

}  // namespace server
