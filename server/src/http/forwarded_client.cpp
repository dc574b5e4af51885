/*
 * Finds the address a request came from when it passed through proxies. The header values are
 * split into a list of hops, oldest first, and forwardedClient walks that list backwards from the
 * peer for as long as the hops are trusted proxies.
 */
#include "http/forwarded_client.h"

#include <strings.h>

#include <string_view>

namespace server {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The parts are views into text, which must outlive them. Empty parts are kept, so an empty text
// gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(trimmed(text.substr(start, end - start)));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// "192.0.2.1", "192.0.2.1:80", "[2001:db8::1]:80", "2001:db8::1" → the address alone.
std::string withoutPort(std::string_view node)
{
    if (!node.empty() && node.front() == '[') {
        const std::size_t close = node.find(']');
        // A missing ']' gives an empty string, which is no address and so ends the walk in
        // forwardedClient.
        return close == std::string_view::npos ? std::string() : std::string(node.substr(1, close - 1));
    }
    // A single colon sets off a port; two or more mean a bare IPv6 address, which is kept whole.
    const std::size_t colon = node.find(':');
    if (colon != std::string_view::npos && node.find(':', colon + 1) == std::string_view::npos)
        node = node.substr(0, colon);
    return std::string(node);
}

std::vector<std::string> hopsOfForwarded(const std::vector<std::string>& values)
{
    std::vector<std::string> hops;
    for (const auto& value : values)
        for (std::string_view element : split(value, ','))
            for (std::string_view pair : split(element, ';')) {
                // The size test comes first because a string_view has no terminator to stop the
                // comparison. Names match in any case, and other pairs such as "proto=" are
                // skipped.
                if (pair.size() < 4 || strncasecmp(pair.data(), "for=", 4) != 0) continue;
                std::string_view node = pair.substr(4);
                // Quotes go first, as withoutPort looks for '[' at the front.
                if (node.size() >= 2 && node.front() == '"' && node.back() == '"')
                    node = node.substr(1, node.size() - 2);
                hops.push_back(withoutPort(node));
            }
    return hops;
}

std::vector<std::string> hopsOfForwardedFor(const std::vector<std::string>& values)
{
    std::vector<std::string> hops;
    for (const auto& value : values)
        for (std::string_view node : split(value, ',')) hops.push_back(withoutPort(node));
    return hops;
}

} // namespace

std::string forwardedClient(const std::string& peer, const std::vector<std::string>& forwardedFor,
                            const std::vector<std::string>& forwarded, const TrustedProxies& trusted)
{
    // An untrusted peer could have written the headers itself, so they are ignored.
    if (!trusted.trusts(peer)) return peer;
    const std::vector<std::string> hops =
        forwarded.empty() ? hopsOfForwardedFor(forwardedFor) : hopsOfForwarded(forwarded);
    std::string client = peer;
    // Proxies append, so the last hop is the nearest. With trusted peer A and the list "X, C, B",
    // where only B is trusted too, the walk takes B, then C, and stops; X is never read.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        // A hop that is no address ("unknown", an obfuscated name) ends what can be believed.
        if (!addressBytes(*hop)) break;
        client = *hop;
        // Tested after the assignment, so the first untrusted hop is itself the answer. If all are
        // trusted, the oldest hop is.
        if (!trusted.trusts(client)) break;
    }
    return client;
}

} // namespace server
