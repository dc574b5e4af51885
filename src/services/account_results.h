#pragma once
// What every account-service handler receives, and the answer classes that read their own members
// from a successful answer.
#include <string>
#include <vector>

#include "data/protected_value.h"
#include "services/account_types.h"

namespace account {

class JSONObject;
class WWW;

struct IResult {
    bool success = false;
    // The service's "message" on failure, else empty.
    std::string message;
    Error error = Error::NO_ERROR;
    // The answer body with one zero byte after it; empty when the exchange failed.
    std::vector<char> raw;

    // The body as a text, up to its zero byte.
    std::string rawText() const { return raw.empty() ? std::string() : std::string(raw.data()); }
};

class Result : public IResult {
public:
    virtual ~Result() = default;
    // Reads the answer of the exchange; returns success.
    bool tryParse(WWW* www);

protected:
    // Called for a successful answer only.
    virtual void onParse(const JSONObject&) {}
};

class RegisterResult : public Result {
public:
    ProtectedString session;

protected:
    void onParse(const JSONObject& json) override;
};

class LoginResult : public RegisterResult {};

class TimeStampResult : public Result {};

class GetProgressResult : public TimeStampResult {
public:
    std::string data;
    std::string meta;

protected:
    void onParse(const JSONObject& json) override;
};

class SaveProgressResult : public TimeStampResult {};

// A social identity waiting to be connected to an account; it takes the connect answer itself.
class OAuthDataObject : public Result {
public:
    OAuthDataObject(SocialPlatforms platform, const std::string& oauthToken) : service(platform) { token = oauthToken; }

    SocialPlatforms service;
    ProtectedString token;
};

} // namespace account
