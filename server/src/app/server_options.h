#pragma once
// The command line of norrik-server. Parsing is kept apart from main so that every refusal
// (an unknown option, a port out of range, a certificate without its key) is tested without
// starting anything.
#include <optional>
#include <string>
#include <vector>

#include "app/trusted_proxies.h"

namespace server {

struct ServerOptions {
    std::string dataDir;
    std::string database;  // empty: the SQLite file in the data directory
    std::string host = "127.0.0.1";
    int gamePort = 12145;
    int httpPort = 8080;
    int accountPort = 8443;
    std::string tlsCert;
    std::string tlsKey;
    std::string graphUrl;  // empty: Facebook's own, or the stand-in with devFacebook
    bool devFacebook = false;
    // The game's application id at the account service; the game's compiled default, so an
    // unchanged game is served.
    std::string accountAppId = "00000000-0000-0000-0000-000000000000";
    // The Facebook app whose tokens log players in; a token another app got proves nothing.
    // The default is the development app the game's scripts name.
    std::string facebookAppId = "norrik-development";
    // get_user_by_fb calls one address may make a minute; far more than a player's logins.
    int facebookLoginsPerMinute = 60;
    // Game connections open at once (0: by the open-file limit) and from one address, and the
    // memory they may hold together for unfinished frames and unsent answers.
    int maxConnections = 0;
    int maxConnectionsPerAddress = 256;
    int bufferBudgetMiB = 256;
    // Peers whose forwarding headers and PROXY protocol name the real client (--trusted-proxy,
    // repeatable); nobody by default.
    std::vector<std::string> trustedProxyRanges;
    TrustedProxies trustedProxies;
    // /metrics, /healthz and /readyz; -1: not served. On loopback unless --metrics-host says
    // otherwise, as the figures are for the operator alone.
    int metricsPort = -1;
    std::string metricsHost = "127.0.0.1";
    // A built browser game served on the http port; empty: none.
    std::string webRoot;
};

struct ParsedCommandLine {
    std::optional<ServerOptions> options;  // set when the server should start
    bool helpWanted = false;
    std::string error;  // why the command line was refused; empty otherwise
};

// arguments: without the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

const char* usageText();

}  // namespace server
