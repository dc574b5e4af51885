#pragma once
// Asks the Graph API whose a Facebook access token is: GET <graph>/me?fields=id,name, and
// which app it was issued to: GET <graph>/app. A token another app got from a player proves
// nothing to us, so only tokens of our own app pass. In
// production <graph> is Facebook's own Graph address over HTTPS; in development it is the
// server's stand-in. Plain HTTP is accepted only for loopback hosts, so a token never crosses
// a network in the clear.
#include <string>

#include "facebook/token_verifier.h"

namespace server {

class GraphTokenVerifier : public FacebookTokenVerifier {
public:
    // graphBaseUrl: "https://host[:port][/path]" or "http://<loopback host>[:port][/path]".
    // appId: the Facebook app id the game logs in with. caFile: the certificates to trust for
    // HTTPS; empty means the system's.
    GraphTokenVerifier(const std::string& graphBaseUrl, std::string appId, std::string caFile = {});

    // Empty when the address can be used; otherwise why not (every verify then fails with it).
    const std::string& addressError() const { return addressError_; }

    // Safe to call from several threads at once: each call makes its own connection.
    std::optional<FacebookIdentity> verify(const std::string& accessToken, std::string& error) override;

private:
    std::string origin_;  // scheme://host:port
    std::string path_;    // the base path without its trailing '/'
    std::string appId_;
    std::string caFile_;
    std::string addressError_;
};

}  // namespace server
