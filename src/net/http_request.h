#pragma once
// Every HTTP request of the game goes through one place, which merges identical pending
// requests (same url, tag and body) into one, ties each caller's answer to a tracker node under
// the caller's own node (an answer never reaches a screen that has gone away) and can raise the
// busy indicator until the answer arrives. A request goes out through the engine's HTTP client,
// or through the game server's socket once the server session installs its tunnel.
// Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/scene/node.h"

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// What every caller of a request receives. Valid during the callback only.
class HttpResult : public engine::Ref {
public:
    std::string url;
    std::string tag;
    std::string requestData;
    std::string responseBody;
    bool success = true;
};

using HttpCallback = std::function<void(HttpResult*)>;

// One caller's registration on a pending request.
class HttpResponseCallBack : public engine::Ref {
public:
    bool initWith(engine::Node* node, HttpCallback callback, bool loading);
    void processWith(HttpResult* result);

private:
    engine::RefPtr<engine::Node> tracker_;
    HttpCallback callback_;
    bool raisedLoading_ = false;
};

class ObjHttpRequest : public engine::Ref {
public:
    ObjHttpRequest(std::string requestUrl, std::string requestTag, std::string body)
        : url(std::move(requestUrl)), tag(std::move(requestTag)), requestData(std::move(body))
    {
    }
    // Nothing at all without both a node and a callback; the loading counter is not touched then.
    void addCallBack(engine::Node* node, HttpCallback callback, bool loading);
    // Calls the registrations in the order they were added.
    void processWith(HttpResult* result);
    bool isSame(const std::string& u, const std::string& t, const std::string& d) const
    {
        return url == u && tag == t && requestData == d;
    }
    size_t getCallBackCount() const { return callbacks_.size(); }

    const std::string url;
    const std::string tag;
    const std::string requestData;

private:
    std::vector<engine::RefPtr<HttpResponseCallBack>> callbacks_;
};

class ObjHttpRequestSocket : public ObjHttpRequest {
public:
    using ObjHttpRequest::ObjHttpRequest;
    int32_t messageIndex = -1;
    // When it went out, on the game's clock (Utilities).
    int64_t sentAtMs = 0;
};

class HttpRequestManager {
public:
    static HttpRequestManager* shareHttpRequestManager();
    static void destroyForTests();

    // Sends the url (an empty body is a GET, any other a POST) unless the same request is pending;
    // node and callback may be null, and nobody is called back then.
    void httpRequest(engine::Node* node, HttpCallback callback, const std::string& url, const std::string& tag,
                     const std::string& requestData, const bool& throughSocket, const bool& loading);
    void onHttpRequestProcess(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestCompleted(ObjHttpRequest* request, const std::string& url, const std::string& tag,
                                const std::string& requestData, bool throughSocket, bool success,
                                const std::string& body);

    // The server session's half: it sends a tunnelled request and returns the index of the
    // message that carries it, hands back each answer, and fails every pending tunnelled request
    // when its socket is cleared.
    using SocketSender = std::function<int32_t(const std::string& url, const std::string& requestData)>;
    void setSocketSender(SocketSender sender) { socketSender_ = std::move(sender); }
    void onSocketAnswer(int32_t messageIndex, bool success, const std::string& body);
    void clearSocketRequests();
    // The whole of one of the game's own requests, connect to last byte: a server trickling its
    // answer or never finishing it holds the player no longer.
    static constexpr std::chrono::milliseconds kRequestTimeout{15000};
    // A tunnelled request waits no longer than a direct one: a server that answers pings but
    // drops a request would otherwise hold the busy indicator up until the line drops. Checked
    // every frame while one is pending.
    static int64_t tunnelTimeoutMs();
    void failExpiredSocketRequests();

    size_t getPendingCount() const { return pending_.size(); }
    size_t getPendingSocketCount() const { return pendingSocket_.size(); }

private:
    HttpRequestManager();
    ~HttpRequestManager();
    void sendThroughEngine(const std::string& url, const std::string& tag, const std::string& requestData);
    void watchSocketRequests();

    std::vector<engine::RefPtr<ObjHttpRequest>> pending_;
    std::vector<engine::RefPtr<ObjHttpRequestSocket>> pendingSocket_;
    SocketSender socketSender_;
    // Answers of the HTTP client that arrive after the manager is gone find this false.
    std::shared_ptr<bool> alive_;
};
