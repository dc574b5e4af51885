#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/main_thread.h"

namespace engine {
namespace {

// A request the browser is carrying out. The browser answers on the main thread, which is the
// thread that sent it, so nothing here is shared with another thread.
struct Transfer {
    HttpRequest* request = nullptr; // retained by send(), released once answered
    std::vector<std::string> headerText;
    std::vector<const char*> headerFields; // name, value, ..., null: what the fetch attributes take
    std::vector<char> body;
    size_t maxResponseBytes = 0;
    double startedAt = 0;
    double lastHeardAt = 0;
    int connectTimeout = 0;
    int readTimeout = 0;
    // Set when the transfer is given up here; the browser's error then says nothing new.
    std::string failure;
};

// "Name: value" into its two halves, without the blanks after the colon.
bool splitHeader(const std::string& line, std::string& name, std::string& value)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    name = line.substr(0, colon);
    const size_t start = line.find_first_not_of(' ', colon + 1);
    value = start == std::string::npos ? std::string() : line.substr(start);
    return true;
}

std::vector<std::string> headerLinesOf(emscripten_fetch_t* fetch)
{
    std::vector<std::string> lines{"HTTP/1.1 " + std::to_string(fetch->status) + " " + fetch->statusText};
    const size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) return lines;
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    text.resize(length);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The browser follows redirects and checks certificates itself, under its own rules (an https
// page reaches no http address; a certificate it does not trust fails the request), so a
// request's own trusted-certificate file means nothing here. The answer cap and the time-outs
// are kept here: the cap is checked as the answer arrives; the browser cannot tell the connection
// from the wait for the first answer, so until the headers arrive both time-outs together bound
// the wait, and after that any silence longer than the read time-out ends the transfer.
class FetchHttpClient : public HttpClient {
public:
    FetchHttpClient() : alive_(std::make_shared<bool>(true)) {}

    ~FetchHttpClient() override
    {
        // Answers already queued for the main thread find the client gone and only clean up.
        *alive_ = false;
        if (watchdog_) emscripten_clear_interval(watchdog_);
        // Closing calls the error handler of each unfinished transfer, which finds the client
        // going and only cleans up.
        closing_ = true;
        while (!active_.empty()) emscripten_fetch_close(active_.begin()->first);
    }

    void send(HttpRequest* request) override
    {
        if (!request) return;
        request->retain();
        auto transfer = std::make_unique<Transfer>();
        transfer->request = request;
        transfer->body = request->getRequestData();
        transfer->maxResponseBytes = request->getMaxResponseBytes();
        transfer->connectTimeout = getTimeoutForConnect();
        transfer->readTimeout = getTimeoutForRead();
        transfer->startedAt = transfer->lastHeardAt = emscripten_get_now();
        for (const std::string& line : request->getHeaders()) {
            std::string name, value;
            if (!splitHeader(line, name, value)) continue;
            transfer->headerText.push_back(std::move(name));
            transfer->headerText.push_back(std::move(value));
        }
        for (const std::string& field : transfer->headerText) transfer->headerFields.push_back(field.c_str());
        transfer->headerFields.push_back(nullptr);

        emscripten_fetch_attr_t attributes;
        emscripten_fetch_attr_init(&attributes);
        const bool post = request->getRequestType() == HttpRequest::Type::POST;
        std::strcpy(attributes.requestMethod, post ? "POST" : "GET");
        attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attributes.requestHeaders = transfer->headerFields.data();
        if (post) {
            attributes.requestData = transfer->body.data();
            attributes.requestDataSize = transfer->body.size();
        }
        attributes.userData = this;
        attributes.onsuccess = &FetchHttpClient::answered;
        attributes.onerror = &FetchHttpClient::answered;
        attributes.onprogress = &FetchHttpClient::heard;
        attributes.onreadystatechange = &FetchHttpClient::heard;
        // The handlers find the transfer by its fetch, which exists only once this returns; a
        // fetch cannot fail before then (errors come later, through the handlers).
        pending_ = std::move(transfer);
        emscripten_fetch_t* fetch = emscripten_fetch(&attributes, request->getUrl().c_str());
        if (pending_) active_[fetch] = std::move(pending_);
        if (!watchdog_) watchdog_ = emscripten_set_interval(&FetchHttpClient::watch, kWatchIntervalMs, this);
    }

private:
    static constexpr double kWatchIntervalMs = 1000;

    Transfer* transferOf(emscripten_fetch_t* fetch)
    {
        auto it = active_.find(fetch);
        if (it != active_.end()) return it->second.get();
        return pending_.get();
    }

    // Progress or a change of state: the answer is still coming.
    static void heard(emscripten_fetch_t* fetch)
    {
        auto* client = static_cast<FetchHttpClient*>(fetch->userData);
        Transfer* transfer = client->transferOf(fetch);
        if (!transfer || !transfer->failure.empty()) return;
        transfer->lastHeardAt = emscripten_get_now();
        // The announced length is checked first; a server need not announce one.
        if (fetch->totalBytes > transfer->maxResponseBytes ||
            fetch->dataOffset + fetch->numBytes > transfer->maxResponseBytes)
            client->giveUp(fetch, "answer larger than " + std::to_string(transfer->maxResponseBytes) + " bytes");
    }

    static void watch(void* self)
    {
        auto* client = static_cast<FetchHttpClient*>(self);
        const double now = emscripten_get_now();
        std::vector<std::pair<emscripten_fetch_t*, std::string>> late;
        for (const auto& [fetch, transfer] : client->active_) {
            if (fetch->readyState < 2) { // no headers yet
                if (now - transfer->startedAt > 1000.0 * (transfer->connectTimeout + transfer->readTimeout))
                    late.emplace_back(fetch,
                                      "no answer within " +
                                          std::to_string(transfer->connectTimeout + transfer->readTimeout) + " s");
            } else if (now - transfer->lastHeardAt > 1000.0 * transfer->readTimeout) {
                late.emplace_back(fetch, "the answer stalled for " + std::to_string(transfer->readTimeout) + " s");
            }
        }
        for (auto& [fetch, reason] : late) client->giveUp(fetch, reason);
        if (client->active_.empty()) {
            emscripten_clear_interval(client->watchdog_);
            client->watchdog_ = 0;
        }
    }

    void giveUp(emscripten_fetch_t* fetch, const std::string& reason)
    {
        Transfer* transfer = transferOf(fetch);
        if (!transfer || !transfer->failure.empty()) return;
        transfer->failure = reason;
        // Answers through the error handler at once.
        emscripten_fetch_close(fetch);
    }

    static void answered(emscripten_fetch_t* fetch)
    {
        auto* client = static_cast<FetchHttpClient*>(fetch->userData);
        std::unique_ptr<Transfer> transfer;
        if (auto it = client->active_.find(fetch); it != client->active_.end()) {
            transfer = std::move(it->second);
            client->active_.erase(it);
        } else {
            transfer = std::move(client->pending_);
        }
        if (!transfer) return;
        // A transfer given up is being closed by whoever gave it up; an answer has to be closed here.
        const bool closing = !transfer->failure.empty() || client->closing_;
        if (client->closing_) transfer->request->release();
        else client->deliver(*transfer, fetch);
        if (!closing) emscripten_fetch_close(fetch);
    }

    // Answers at the start of the next frame, as the desktop's client does.
    void deliver(Transfer& transfer, emscripten_fetch_t* fetch)
    {
        auto response = makeRef<HttpResponse>(transfer.request);
        const bool given = transfer.failure.empty() && fetch->status != 0 && fetch->status != 0xFFFF;
        const long code = given ? fetch->status : 0;
        response->setResponseCode(code);
        std::string error = transfer.failure;
        if (error.empty() && !given) error = "no answer (the address cannot be reached, or the browser refused it)";
        if (error.empty() && fetch->numBytes > transfer.maxResponseBytes)
            error = "answer larger than " + std::to_string(transfer.maxResponseBytes) + " bytes";
        if (error.empty() && !isSuccessStatus(code)) error = "HTTP status " + std::to_string(code);
        response->setSucceed(error.empty());
        response->setErrorBuffer(error);
        if (given) {
            response->setResponseHeaders(headerLinesOf(fetch));
            if (fetch->numBytes <= transfer.maxResponseBytes && fetch->data)
                response->setResponseData(std::vector<char>(fetch->data, fetch->data + fetch->numBytes));
        }
        runOnMainThread([this, alive = alive_, request = transfer.request, response] {
            if (*alive && request->getResponseCallback()) request->getResponseCallback()(this, response.get());
            request->release();
        });
    }

    std::shared_ptr<bool> alive_;
    std::map<emscripten_fetch_t*, std::unique_ptr<Transfer>> active_;
    std::unique_ptr<Transfer> pending_; // between emscripten_fetch() and its return
    long watchdog_ = 0;
    bool closing_ = false;
};

} // namespace

std::unique_ptr<HttpClient> createPlatformHttpClient() { return std::make_unique<FetchHttpClient>(); }

} // namespace engine
