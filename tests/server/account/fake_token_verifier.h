#pragma once
// Facebook as far as the account tests need it: a table of tokens and whose they are.
#include <map>

#include "facebook/token_verifier.h"

namespace server::testing {

class FakeTokenVerifier : public FacebookTokenVerifier {
public:
    void add(const std::string& token, FacebookIdentity identity) { identities_[token] = std::move(identity); }

    std::optional<FacebookIdentity> verify(const std::string& accessToken, std::string& error) override {
        const auto found = identities_.find(accessToken);
        if (found != identities_.end()) return found->second;
        error = "refused";
        return std::nullopt;
    }

private:
    std::map<std::string, FacebookIdentity> identities_;
};

}  // namespace server::testing
