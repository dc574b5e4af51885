#pragma once
// Who a Facebook access token belongs to. The game server and the account service never take
// a Facebook id from the client: they ask Facebook (or, in development, the stand-in) whose
// token it is.
#include <optional>
#include <string>

namespace server {

struct FacebookIdentity {
    std::string id;
    std::string name;
};

class FacebookTokenVerifier {
public:
    virtual ~FacebookTokenVerifier() = default;

    // The token's owner, or nullopt with error saying why (refused, unreachable, bad answer).
    // The error never quotes the token.
    virtual std::optional<FacebookIdentity> verify(const std::string& accessToken,
                                                   std::string& error) = 0;
};

}  // namespace server
