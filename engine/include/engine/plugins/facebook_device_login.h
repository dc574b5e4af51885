#pragma once
// Facebook's login for devices without a browser of their own: the game asks for a short code,
// the player types it on Facebook's page on any other screen, and the game polls until Facebook
// hands out an access token, the code expires or the player gives up. Polls follow the interval
// Facebook names and slow down when Facebook says they come too fast. Main thread only; the
// answers come through the HTTP client and the scheduler's timed callbacks.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class HttpResponse;
class Scheduler;

struct FacebookAppSettings {
    // Facebook's Graph API, or a stand-in that answers the same requests; no trailing slash needed.
    std::string graphBaseUrl;
    std::string appId;
    // Empty: the app has no client token and Facebook cannot be used.
    std::string clientToken;
};

struct FacebookDeviceCode {
    std::string userCode;
    std::string verificationUri;
    int expiresInSeconds = 0;
};

enum class DeviceLoginEnd {
    CONFIRMED,
    EXPIRED,
    CANCELLED,
    // Facebook could not be reached.
    NETWORK_DOWN,
    // Facebook answered with something that is not part of the flow.
    REFUSED,
};

class FacebookDeviceLogin : public std::enable_shared_from_this<FacebookDeviceLogin> {
public:
    using CodeCallback = std::function<void(const FacebookDeviceCode&)>;
    // accessToken is empty unless the login was confirmed.
    using EndCallback = std::function<void(DeviceLoginEnd, const std::string& accessToken)>;

    // Added to the poll interval each time Facebook says the polls come too fast.
    static constexpr int kSlowDownSeconds = 5;

    FacebookDeviceLogin(FacebookAppSettings settings, Scheduler& scheduler);
    ~FacebookDeviceLogin();
    FacebookDeviceLogin(const FacebookDeviceLogin&) = delete;
    FacebookDeviceLogin& operator=(const FacebookDeviceLogin&) = delete;

    // Asks for a code with these comma-separated permissions. Exactly one end is reported.
    void start(const std::string& permissions, CodeCallback onCode, EndCallback onEnd);
    // Ends a running login as cancelled; nothing once it has ended.
    void cancel();
    bool isRunning() const { return running_; }
    int pollIntervalSeconds() const { return intervalSeconds_; }

    // The app's own token, "<app id>|<client token>", that device login requests carry.
    static std::string appAccessToken(const FacebookAppSettings& settings);
    // Graph base URL and path joined by exactly one '/'.
    static std::string graphUrl(const std::string& base, const std::string& path);

private:
    void post(const std::string& path, const std::string& form,
              void (FacebookDeviceLogin::*answer)(HttpResponse*));
    void onCodeAnswer(HttpResponse* response);
    void onStatusAnswer(HttpResponse* response);
    void schedulePoll();
    void poll();
    void finish(DeviceLoginEnd end, const std::string& accessToken = {});

    FacebookAppSettings settings_;
    Scheduler& scheduler_;
    CodeCallback onCode_;
    EndCallback onEnd_;
    bool running_ = false;
    std::string deviceCode_;
    int intervalSeconds_ = 5;
    // Seconds left before the code expires, counted down as polls are scheduled.
    float secondsLeft_ = 0;
};

// Percent-encodes a value for an application/x-www-form-urlencoded body or a query.
std::string formEncode(const std::string& value);

} // namespace engine
