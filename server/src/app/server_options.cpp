/*
 * Turns the command line into a ServerOptions, a request for help or a reason for refusal. One
 * loop matches each argument to the field it fills and consumes the value after it; checks that
 * concern the options as a whole wait until the loop is done, so options may come in any order.
 * The first problem found ends the parsing. The options reach the result only in the last step, so
 * a refused command line never carries half-filled ones.
 */
#include "app/server_options.h"

#include <charconv>

namespace server {

namespace {

// Leaves port untouched on failure. Zero passes, as it asks for any free port.
bool parsePort(const std::string& text, int& port) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, failure] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "80x" stops before the end, an empty text has no digits
    // and a huge one overflows, and all are refused. "-1" does parse, so the range check has to
    // catch it; that keeps the -1 that means "not served" out of reach of --metrics-port.
    if (failure != std::errc() || last != end || value < 0 || value > 65535) return false;
    port = value;
    return true;
}

// Like parsePort, but zero is refused: the 0 by which maxConnections means "by the open-file
// limit" is only its default and cannot be typed.
bool parseCount(const std::string& text, int& count) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || last != end || value < 1 || value > 1000000) return false;
    count = value;
    return true;
}

}  // namespace

// The defaults shown here are written out by hand, so a change to one in ServerOptions must be
// repeated in this text.
const char* usageText() {
    return "usage: norrik-server --data-dir DIR [--database URL] [--host 127.0.0.1]\n"
           "                     [--game-port 12145] [--http-port 8080] [--account-port 8443]\n"
           "                     [--tls-cert FILE --tls-key FILE] [--graph-url URL] [--dev-facebook]\n"
           "                     [--account-app-id ID] [--facebook-app-id ID] [--facebook-logins-per-minute 60]\n"
           "                     [--max-connections N] [--max-connections-per-address 256] [--buffer-budget-mib 256]\n"
           "                     [--trusted-proxy CIDR]... [--metrics-port N [--metrics-host ADDRESS]]\n"
           "                     [--web-root DIR]\n"
           "\n"
           "  --data-dir DIR      where the database, the certificate and server.ini live (created if missing)\n"
           "  --database URL      sqlite:FILE or postgresql://... (default: norrik.db in the data directory)\n"
           "  --host ADDRESS      the address every service listens on\n"
           "  --game-port N       the framed game protocol (0: any free port)\n"
           "  --http-port N       the /varn/ web API (0: any free port)\n"
           "  --account-port N    the account service over HTTPS (0: any free port)\n"
           "  --tls-cert FILE     the account service's certificate (default: a self-signed one)\n"
           "  --tls-key FILE      its private key\n"
           "  --graph-url URL     where Facebook tokens are checked\n"
           "  --dev-facebook      serve a development Facebook stand-in under /graph on the http port\n"
           "  --account-app-id ID the game's application id at the account service\n"
           "  --facebook-app-id ID the Facebook app whose tokens are accepted\n"
           "  --facebook-logins-per-minute N  Facebook logins one address may make a minute\n"
           "  --max-connections N game connections open at once (default: by the open-file limit)\n"
           "  --max-connections-per-address N  game connections from one address (default 256)\n"
           "  --buffer-budget-mib N  memory all game connections may hold for frames and answers (default 256)\n"
           "  --trusted-proxy CIDR  a balancer whose forwarding headers and PROXY protocol are believed (repeatable)\n"
           "  --metrics-port N    serve /metrics, /healthz and /readyz there (0: any free port)\n"
           "  --metrics-host ADDRESS  where the metrics port listens (default 127.0.0.1)\n"
           "  --web-root DIR      serve the built browser game from DIR on the http port\n"
           "  --help              this text\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    ServerOptions options;
    // Returns a copy of parsed with the reason set and options still empty, so each check can
    // refuse in a single return statement.
    const auto refuse = [&parsed](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A reference to the element, not to the position: it still names the option after ++i has
        // moved on to the value, as the messages below need.
        const std::string& option = arguments[i];
        // Wins over whatever follows it and needs no --data-dir, but a mistake earlier on the line
        // is refused first.
        if (option == "--help" || option == "-h") {
            parsed.helpWanted = true;
            return parsed;
        }
        // Takes no value, so it must not consume the next argument.
        if (option == "--dev-facebook") {
            options.devFacebook = true;
            continue;
        }
        // Options that take any text map to the field they fill; a null pointer means the option
        // is not one of these. A repeated option overwrites the earlier value.
        std::string* text = option == "--data-dir" ? &options.dataDir
            : option == "--database"               ? &options.database
            : option == "--host"                   ? &options.host
            : option == "--tls-cert"               ? &options.tlsCert
            : option == "--tls-key"                ? &options.tlsKey
            : option == "--graph-url"              ? &options.graphUrl
            : option == "--account-app-id"         ? &options.accountAppId
            : option == "--facebook-app-id"        ? &options.facebookAppId
            : option == "--metrics-host"           ? &options.metricsHost
            : option == "--web-root"               ? &options.webRoot
                                                   : nullptr;
        // The same for ports. At most one of text and port is set, since no name stands in both
        // lists.
        int* port = option == "--game-port" ? &options.gamePort
            : option == "--http-port"       ? &options.httpPort
            : option == "--account-port"    ? &options.accountPort
            : option == "--metrics-port"    ? &options.metricsPort
                                            : nullptr;
        if (option == "--facebook-logins-per-minute") {
            // Checked before ++i, which would otherwise run past the end when the option comes
            // last.
            if (i + 1 >= arguments.size()) return refuse(option + " needs a value");
            if (!parseCount(arguments[++i], options.facebookLoginsPerMinute))
                return refuse(option + " takes a number from 1 to 1000000");
            continue;
        }
        // Options that share the range 1 to 1000000 and its message.
        int* count = option == "--max-connections"      ? &options.maxConnections
            : option == "--max-connections-per-address" ? &options.maxConnectionsPerAddress
            : option == "--buffer-budget-mib"           ? &options.bufferBudgetMiB
                                                        : nullptr;
        if (count) {
            if (i + 1 >= arguments.size()) return refuse(option + " needs a value");
            if (!parseCount(arguments[++i], *count)) return refuse(option + " takes a number from 1 to 1000000");
            continue;
        }
        if (option == "--trusted-proxy") {
            if (i + 1 >= arguments.size()) return refuse(option + " needs a value");
            // Only collected here, one range per use of the option; they are parsed together after
            // the loop.
            options.trustedProxyRanges.push_back(arguments[++i]);
            continue;
        }
        // Comes after every known option has had its chance, and before the value check, so a
        // misspelt last option is called unknown rather than lacking a value.
        if (!text && !port) return refuse("unknown option " + option);
        if (i + 1 >= arguments.size()) return refuse(option + " needs a value");
        // Taken as it stands even if it looks like an option: "--host --tls-cert" makes
        // "--tls-cert" the host.
        const std::string& value = arguments[++i];
        if (text) *text = value;
        else if (!parsePort(value, *port)) return refuse(option + " takes a port number from 0 to 65535");
    }
    if (options.dataDir.empty()) return refuse("--data-dir is required");
    // The host and the ids below have defaults, so these are empty only when an empty value was
    // given.
    if (options.host.empty()) return refuse("--host needs an address");
    if (options.accountAppId.empty()) return refuse("--account-app-id needs an id");
    if (options.facebookAppId.empty()) return refuse("--facebook-app-id needs an id");
    // Unequal when exactly one of the two is given; both or neither pass.
    if (options.tlsCert.empty() != options.tlsKey.empty())
        return refuse("--tls-cert and --tls-key go together");
    if (options.metricsHost.empty()) return refuse("--metrics-host needs an address");
    std::string rangeError;
    const auto trusted = TrustedProxies::parse(options.trustedProxyRanges, rangeError);
    if (!trusted) return refuse("--trusted-proxy: " + rangeError);
    options.trustedProxies = *trusted;
    // Setting options is what tells the caller to start.
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace server
