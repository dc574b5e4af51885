/*
 * Sends HTTP requests either through the engine's client or through a sender function that tunnels
 * them over the game socket, and reports each result to the callbacks registered for it. Each
 * route has its own pending list, and a request equal in url, tag and data to one already pending
 * joins it instead of being sent again. Answers, timeouts and a cleared socket take the request
 * off its list first and then meet in onHttpRequestCompleted. Each callback is tied to a scene
 * node, so a screen that has gone is not called.
 */
#include "net/http_request.h"

#include <algorithm>

#include "core/utilities.h"
#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"
#include "net/game_hub.h"

namespace {

HttpRequestManager* sharedInstance = nullptr;

// Returns the first match and removes it from the list, or returns null when there is none. The
// copy in taken keeps the object alive across the erase.
template <class List, class Pred>
typename List::value_type takeFirst(List& list, Pred pred)
{
    auto it = std::find_if(list.begin(), list.end(), pred);
    if (it == list.end()) return nullptr;
    typename List::value_type taken = *it;
    list.erase(it);
    return taken;
}

// What of a url may go to the log: its path. The host comes from a setting, and the query of a
// GET carries player ids.
std::string pathForLog(const std::string& url)
{
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : url.find('/', start + 3);
    if (start == std::string::npos) return "/";
    std::string path = url.substr(start, url.find_first_of("?#", start) - start);
    // A profile picture's path is the player's Facebook id followed by "/picture".
    const std::string picture = "/picture";
    if (path.size() > picture.size() && path.compare(path.size() - picture.size(), picture.size(), picture) == 0) {
        const size_t idStart = path.rfind('/', path.size() - picture.size() - 1);
        if (idStart != std::string::npos) path.replace(idStart + 1, path.size() - picture.size() - idStart - 1, "*");
    }
    return path;
}

} // namespace

// Hangs an empty tracker node under the caller's node. The registration holds its own reference,
// so the tracker outlives that node and can later show, by having no parent, that it was removed.
// node must not be null; addCallBack checks this.
bool HttpResponseCallBack::initWith(engine::Node* node, HttpCallback callback, bool loading)
{
    if (loading) {
        if (GameHub* controller = GameHub::sharedGameHub()) {
            controller->increaseLoading();
            // Remembered so that only a raise that really happened is undone, even if the hub
            // appears or goes away in between.
            raisedLoading_ = true;
        }
    }
    tracker_ = engine::Node::create();
    node->addChild(tracker_);
    callback_ = std::move(callback);
    return true;
}

void HttpResponseCallBack::processWith(HttpResult* result)
{
    // A tracker without a parent means the caller's node is gone: its screen must not hear.
    if (tracker_ && tracker_->getParent()) {
        callback_(result);
        tracker_->removeFromParent();
    }
    tracker_.reset();
    // Runs whether or not the callback was called, so a closed screen does not leave the indicator
    // up. Coming after the callback, it also lets a follow-up request raise the indicator before
    // this one lowers it.
    if (raisedLoading_) {
        raisedLoading_ = false;
        if (GameHub* controller = GameHub::sharedGameHub()) controller->decreaseLoading();
    }
}

void ObjHttpRequest::addCallBack(engine::Node* node, HttpCallback callback, bool loading)
{
    // Without a node or callback nothing is registered, but the request itself still goes out.
    if (!node || !callback) return;
    auto registration = engine::makeRef<HttpResponseCallBack>();
    registration->initWith(node, std::move(callback), loading);
    callbacks_.push_back(registration);
}

void ObjHttpRequest::processWith(HttpResult* result)
{
    std::vector<engine::RefPtr<HttpResponseCallBack>> callbacks;
    // The list is emptied before the callbacks run, so one that registers again cannot disturb the
    // loop, and no registration is called twice.
    callbacks.swap(callbacks_);
    for (auto& registration : callbacks) registration->processWith(result);
}

HttpRequestManager* HttpRequestManager::shareHttpRequestManager()
{
    if (sharedInstance == nullptr) sharedInstance = new HttpRequestManager();
    return sharedInstance;
}

void HttpRequestManager::destroyForTests()
{
    delete sharedInstance;
    sharedInstance = nullptr;
}

HttpRequestManager::HttpRequestManager() : alive_(std::make_shared<bool>(true)) {}

HttpRequestManager::~HttpRequestManager()
{
    *alive_ = false;
    // The scheduled update captures this, so it must not outlive the manager.
    engine::Director::getInstance().getScheduler()->unscheduleUpdate(this);
}

// Tunnelled requests get the same limit that sendThroughEngine sets on the engine's requests.
int64_t HttpRequestManager::tunnelTimeoutMs() { return kRequestTimeout.count(); }

void HttpRequestManager::watchSocketRequests()
{
    engine::Scheduler* scheduler = engine::Director::getInstance().getScheduler();
    // One update serves all pending socket requests, so later requests find it already running.
    if (scheduler->isScheduledUpdate(this)) return;
    scheduler->scheduleUpdate(this, 0, false, [this](float) { failExpiredSocketRequests(); });
}

// Expired requests are moved out first and completed afterwards, because their callbacks may call
// httpRequest and change pendingSocket_ during the walk. A request that is exactly as old as the
// limit counts as expired.
void HttpRequestManager::failExpiredSocketRequests()
{
    const int64_t now = Utilities::getCurrentMicroseconds();
    std::vector<engine::RefPtr<ObjHttpRequestSocket>> expired;
    std::erase_if(pendingSocket_, [&](const auto& request) {
        if (now - request->sentAtMs < tunnelTimeoutMs()) return false;
        expired.push_back(request);
        return true;
    });
    // Stopped before the callbacks run; a new socket request made by one of them starts the update
    // again.
    if (pendingSocket_.empty()) engine::Director::getInstance().getScheduler()->unscheduleUpdate(this);
    for (auto& request : expired) {
        engine::log("HttpSocketRequest timed out after %lld s", static_cast<long long>(tunnelTimeoutMs() / 1000));
        onHttpRequestCompleted(request.get(), request->url, request->tag, request->requestData, true, false, "");
    }
}

void HttpRequestManager::httpRequest(engine::Node* node, HttpCallback callback, const std::string& url,
                                     const std::string& tag, const std::string& requestData,
                                     const bool& throughSocket, const bool& loading)
{
    // All three must match. Two equal calls while the first is pending cause one send and two
    // callbacks, run in the order they were added.
    auto same = [&](const auto& r) { return r->isSame(url, tag, requestData); };
    if (throughSocket) {
        auto it = std::find_if(pendingSocket_.begin(), pendingSocket_.end(), same);
        if (it != pendingSocket_.end()) {
            (*it)->addCallBack(node, std::move(callback), loading);
            return;
        }
        auto request = engine::makeRef<ObjHttpRequestSocket>(url, tag, requestData);
        request->addCallBack(node, std::move(callback), loading);
        engine::log("HttpSocketRequest:------->[%s]", pathForLog(url).c_str());
        if (!socketSender_) {
            // No session to carry it: it fails now rather than hold the busy indicator for ever.
            onHttpRequestCompleted(request.get(), url, tag, requestData, true, false, "");
            return;
        }
        // The sender returns the index that onSocketAnswer later uses to find this request.
        request->messageIndex = socketSender_(url, requestData);
        request->sentAtMs = Utilities::getCurrentMicroseconds();
        pendingSocket_.push_back(request);
        watchSocketRequests();
        return;
    }
    auto it = std::find_if(pending_.begin(), pending_.end(), same);
    if (it != pending_.end()) {
        (*it)->addCallBack(node, std::move(callback), loading);
        return;
    }
    auto request = engine::makeRef<ObjHttpRequest>(url, tag, requestData);
    request->addCallBack(node, std::move(callback), loading);
    // Listed before sending, so the response finds its entry however soon it comes.
    pending_.push_back(request);
    sendThroughEngine(url, tag, requestData);
    engine::log("HttpRequest:------------->[%s]", pathForLog(url).c_str());
}

void HttpRequestManager::sendThroughEngine(const std::string& url, const std::string& tag,
                                           const std::string& requestData)
{
    auto request = engine::makeRef<engine::HttpRequest>();
    request->setUrl(url);
    request->setTimeout(kRequestTimeout);
    // The data alone picks the method: empty means GET, anything else is sent as a POST body.
    if (requestData.empty()) {
        request->setRequestType(engine::HttpRequest::Type::GET);
    } else {
        request->setRequestType(engine::HttpRequest::Type::POST);
        request->setRequestData(requestData.data(), requestData.size());
    }
    request->setTag(tag);
    // The engine may answer after the manager is destroyed. The weak flag is then gone or false,
    // and the response is dropped without touching this.
    std::weak_ptr<bool> alive = alive_;
    request->setResponseCallback([this, alive](engine::HttpClient* client, engine::HttpResponse* response) {
        if (auto flag = alive.lock(); flag && *flag) onHttpRequestProcess(client, response);
    });
    engine::HttpClient::getInstance().send(request.get());
}

// Rebuilds url, tag and data from the engine's request to find the pending entry, so what
// sendThroughEngine sets must stay equal to what was stored.
void HttpRequestManager::onHttpRequestProcess(engine::HttpClient*, engine::HttpResponse* response)
{
    if (!response || !response->getHttpRequest()) return;
    const engine::HttpRequest* sent = response->getHttpRequest();
    const std::string url = sent->getUrl();
    const std::string tag = sent->getTag();
    const std::string data(sent->getRequestData().begin(), sent->getRequestData().end());
    // Taken off the list before its callbacks run, so an equal request made by one of them is sent
    // anew instead of joining one that is already finished.
    auto request = takeFirst(pending_, [&](const auto& r) { return r->isSame(url, tag, data); });
    if (!request) return;
    std::string body;
    if (response->isSucceed()) body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    onHttpRequestCompleted(request.get(), url, tag, data, false, response->isSucceed(), body);
}

void HttpRequestManager::onSocketAnswer(int32_t messageIndex, bool success, const std::string& body)
{
    auto request = takeFirst(pendingSocket_, [&](const auto& r) { return r->messageIndex == messageIndex; });
    // An answer whose request has already timed out or been cleared finds no entry and is ignored.
    if (!request) return;
    onHttpRequestCompleted(request.get(), request->url, request->tag, request->requestData, true, success,
                           success ? body : std::string());
}

// Fails every waiting tunnelled request, each with an empty body. The swap leaves a fresh list for
// requests made by the callbacks. The timeout update is not stopped here; its next run stops
// itself if the list is empty.
void HttpRequestManager::clearSocketRequests()
{
    std::vector<engine::RefPtr<ObjHttpRequestSocket>> failed;
    failed.swap(pendingSocket_);
    for (auto& request : failed)
        onHttpRequestCompleted(request.get(), request->url, request->tag, request->requestData, true, false, "");
}

void HttpRequestManager::onHttpRequestCompleted(ObjHttpRequest* request, const std::string& url,
                                                const std::string& tag, const std::string& requestData,
                                                bool throughSocket, bool success, const std::string& body)
{
    if (throughSocket) {
        engine::log("HttpSocketResponse:<------[%s][lenght = %ld]", pathForLog(url).c_str(), long(body.size()));
    } else {
        engine::log("HttpResponse:<------------[%s][lenght = %ld]", pathForLog(url).c_str(), long(body.size()));
    }
    // One result object is shared by all callbacks of the request.
    auto result = engine::makeRef<HttpResult>();
    result->url = url;
    result->tag = tag;
    result->requestData = requestData;
    result->responseBody = body;
    result->success = success;
    // Holds the request until processWith returns, whatever the callbacks do to other references.
    engine::RefPtr<ObjHttpRequest> keep = engine::RefPtr<ObjHttpRequest>::share(request);
    request->processWith(result.get());
}
