/*
 * Reads the version settings line by line over a struct that starts out with its defaults, so a
 * missing file or line leaves the default standing.
 */
#include "game/client_release.h"

#include <fstream>

namespace server {

namespace {

std::string trimmed(const std::string& text) {
    // The carriage return of a Windows line end goes as well: " 1.2\r" has first 1 and last 3, and
    // gives "1.2".
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

ClientRelease loadClientRelease(const std::string& dataDir) {
    ClientRelease release;
    std::ifstream file(dataDir + "/server.ini");
    for (std::string line; std::getline(file, line);) {
        // Only the first '=' splits the line, so a value may hold more of them.
        const auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
        const std::string name = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (name == "client_version") release.version = value;
        else if (name == "client_update_link") release.updateLink = value;
        else if (name == "client_ads") release.ads = value == "true";
    }
    return release;
}

}  // namespace server
