#pragma once
// What the version check tells the game: the newest client version, where to get it, and
// whether ads are on. A studio changes these without a rebuild, in "server.ini" of the data
// directory:
//   client_version=1.2
//   client_update_link=https://example.org/norrik
//   client_ads=true
// The game reads the link out of a key=value answer, so a link with a query reaches the game
// with its '&' and '=' escaped: point it at a plain address.
#include <string>

namespace server {

struct ClientRelease {
    std::string version = "1.0";
    std::string updateLink;
    bool ads = false;
};

// The release named in <dataDir>/server.ini; the defaults for what it leaves out (or when
// there is no such file). Unknown lines are ignored so other settings can share the file.
ClientRelease loadClientRelease(const std::string& dataDir);

}  // namespace server
