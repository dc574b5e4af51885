#pragma once
// The account service's transport: a form body built field by field, and one POST exchange that
// keeps itself alive from the request until its answer has been handed on. Main thread only.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {
class HttpResponse;
}

namespace account {

// An application/x-www-form-urlencoded body.
class WWWForm {
public:
    // Appends "key=value", both percent-encoded, after an "&" unless it is the first field.
    void addField(const std::string& key, const std::string& value);
    // Only the ASCII capitals are lowered; other bytes (UTF-8 letters included) go as they are.
    void addFieldLowerCase(const std::string& key, const std::string& value);
    void addFieldIfValid(const std::string& key, const std::string& value);

    int getFieldCount() const { return fieldCount_; }
    const std::string& getBody() const { return body_; }

private:
    int fieldCount_ = 0;
    std::string body_;
};

class WWW : public engine::Ref {
public:
    using Callback = std::function<void(WWW*)>;
    // The whole exchange with the service, connect to last byte; the login waits no longer.
    static constexpr std::chrono::milliseconds kTimeout{30000};

    static engine::RefPtr<WWW> CREATE(const std::string& url, const WWWForm& form, Callback callback);
    void request(const std::string& url, const WWWForm& form, Callback callback);

    // The answer's body followed by one zero byte; empty unless the exchange succeeded.
    const std::vector<char>& getRaw() const { return raw_; }
    // Why the exchange failed, with the status and the answer's header; empty while it is fine.
    const std::string& getError() const { return error_; }
    // The same in one line a player can be shown ("SSL certificate problem: ...").
    const std::string& getReason() const { return reason_; }

    // Whether a password may go to this address: https anywhere, plain http only to this machine
    // (a development server), where nothing crosses a network.
    static bool isSafeAddress(const std::string& url);

    void onResponse(engine::HttpResponse* response);

private:
    std::vector<char> raw_;
    void fail(const std::string& reason);

    std::string error_;
    std::string reason_;
    Callback callback_;
};

} // namespace account
