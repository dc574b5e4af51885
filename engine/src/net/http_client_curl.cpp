/*
 * Carries out HTTP requests with libcurl on one worker thread per client. send() copies a request
 * into a Transfer and queues it under a lock; the worker starts it, keeps it in a map while
 * libcurl moves it along, and turns its end into an Outcome. The Outcome travels back to the main
 * thread, where the callback runs. The request stays retained from send() until that last step or,
 * for a transfer still unfinished when the client is destroyed, until the destructor drops it.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/main_thread.h"

namespace engine {
namespace {

// Everything the network thread needs, copied on the main thread at send time, so that the
// network thread never touches a reference-counted object.
struct Transfer {
    HttpRequest* request = nullptr; // retained by send(), released on the main thread
    std::string url;
    bool post = false;
    std::vector<char> body;
    std::vector<std::string> requestHeaders;
    std::string caFile;
    size_t maxResponseBytes = 0;
    bool bodyTooLarge = false;
    int connectTimeout = 0;
    int readTimeout = 0;
    long totalTimeoutMs = 0;

    CURL* easy = nullptr;
    // libcurl keeps pointers to this list and to errorText instead of copying them, so both must
    // last as long as the easy handle uses them.
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    std::vector<char> responseBody;
    std::vector<std::string> responseHeaders;
};

struct Outcome {
    bool succeed = false;
    long code = 0;
    std::vector<char> body;
    std::vector<std::string> headers;
    std::string error;
};

// Stops the transfer (a short count is an error to libcurl) once the body passes its cap: the
// announced length is checked before, but a server need not announce one.
size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // With a cap of 1000 and 900 bytes held, a block of 200 is refused whole; the 900 stay and are
    // delivered with the failure.
    if (transfer->responseBody.size() + bytes > transfer->maxResponseBytes) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    transfer->responseBody.insert(transfer->responseBody.end(), data, data + bytes);
    return bytes;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Runs once per header line, the status line included, and again for each redirect, so the list
// may hold the headers of several answers. The blank line that ends a block is dropped, yet
// counted in the return value, since a smaller count would abort the transfer.
size_t collectHeader(char* data, size_t size, size_t count, void* user)
{
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) static_cast<std::vector<std::string>*>(user)->push_back(std::move(line));
    return size * count;
}

// Until the worker is joined it alone drives multi_; other threads only call curl_multi_wakeup()
// on it. mutex_ guards incoming_ and stopping_.
class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient() : multi_(curl_multi_init()), alive_(std::make_shared<bool>(true))
    {
        worker_ = std::thread([this] { runNetwork(); });
    }

    // Joining the worker first leaves the remaining transfers to this thread. Their requests are
    // released without a callback. Must run on the main thread, because answers queued there read
    // the same plain flag.
    ~CurlHttpClient() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        worker_.join();
        // Answers already queued for the main thread find the client gone and only clean up.
        *alive_ = false;
        for (auto& [easy, transfer] : active_) {
            curl_multi_remove_handle(multi_, easy);
            discard(*transfer);
        }
        for (auto& transfer : incoming_) discard(*transfer);
        curl_multi_cleanup(multi_);
    }

    void send(HttpRequest* request) override
    {
        if (!request) return;
        request->retain();
        auto transfer = std::make_unique<Transfer>();
        transfer->request = request;
        transfer->url = request->getUrl();
        transfer->post = request->getRequestType() == HttpRequest::Type::POST;
        transfer->body = request->getRequestData();
        transfer->requestHeaders = request->getHeaders();
        transfer->caFile = request->getCaFile();
        transfer->maxResponseBytes = request->getMaxResponseBytes();
        transfer->connectTimeout = getTimeoutForConnect();
        transfer->readTimeout = getTimeoutForRead();
        // libcurl takes 0 as no limit, so a time-out of 0 or less becomes 1 ms.
        transfer->totalTimeoutMs = static_cast<long>(std::max<int64_t>(1, request->getTimeout().count()));
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        // Without this the worker could sleep for up to a second before seeing the new transfer.
        curl_multi_wakeup(multi_);
    }

private:
    // Ends a transfer without an answer. One still in the queue has no easy handle yet; a started
    // one must have left multi_ before.
    static void discard(Transfer& transfer)
    {
        if (transfer.easy) curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headerList);
        transfer.request->release();
    }

    void runNetwork()
    {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> started;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                // Taking the whole queue at once keeps the lock short, so send() does not wait
                // while libcurl works.
                started.swap(incoming_);
            }
            for (auto& transfer : started) start(std::move(transfer));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            // finish() removes the handle, which invalidates message; its two fields are therefore
            // passed by value.
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued))
                if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void start(std::unique_ptr<Transfer> transfer)
    {
        CURL* easy = curl_easy_init();
        if (!easy) {
            std::strncpy(transfer->errorText, "cannot create a transfer", sizeof transfer->errorText - 1);
            // The transfer never entered active_, so finish() will not see it and the failure is
            // delivered here.
            deliver(*transfer, Outcome{false, 0, {}, {}, transfer->errorText});
            return;
        }
        transfer->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect never leaves https for http. A POST is never redirected: its body (a
        // password, a save) would go wherever the server points, and "same place" cannot be
        // checked before libcurl follows.
        const bool secure = startsWith(transfer->url, "https://");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, transfer->post ? 0L : 1L);
        curl_easy_setopt(easy, CURLOPT_POSTREDIR, 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxResponseBytes));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(transfer->connectTimeout));
        // A read time-out is a stall, not a total: slow but steady downloads go on.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(transfer->readTimeout));
        // ...while the total holds whatever the pace, a trickle of two bytes a second included.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, transfer->totalTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        if (!transfer->caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, transfer->caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
        // The Transfer stays at this address when its unique_ptr moves into active_, so the
        // pointers given to libcurl remain valid.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, collectHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->responseHeaders);
        if (transfer->post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // A null body would make libcurl read the upload from stdin.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.empty() ? "" : transfer->body.data());
            // The explicit size allows zero bytes in the body. libcurl reads the body in place, so
            // the Transfer must keep it until the end.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
        }
        for (const auto& header : transfer->requestHeaders)
            transfer->headerList = curl_slist_append(transfer->headerList, header.c_str());
        if (transfer->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

        // Nothing is sent until the next curl_multi_perform() on this same thread, so the transfer
        // is in active_ before finish() looks for it.
        curl_multi_add_handle(multi_, easy);
        active_[easy] = std::move(transfer);
    }

    void finish(CURL* easy, CURLcode result)
    {
        auto it = active_.find(easy);
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(multi_, easy);

        Outcome outcome;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.code);
        outcome.succeed = result == CURLE_OK && isSuccessStatus(outcome.code);
        // A body that passes the cap while arriving sets the flag and ends as a write error; one
        // announced as too long ends as CURLE_FILESIZE_EXCEEDED.
        if (transfer->bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            outcome.succeed = false;
            outcome.error = "answer larger than " + std::to_string(transfer->maxResponseBytes) + " bytes";
        } else if (result != CURLE_OK) {
            outcome.error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(result);
        } else if (transfer->post && outcome.code >= 300 && outcome.code < 400) {
            // With redirects off, a 302 to a POST ends as CURLE_OK, so it is named here before the
            // general status message.
            outcome.error = "redirect of a POST refused (HTTP status " + std::to_string(outcome.code) + ")";
        } else if (!outcome.succeed) {
            outcome.error = "HTTP status " + std::to_string(outcome.code);
        }
        // Passed on after failures too, so the callback can read the body of a 404.
        outcome.body = std::move(transfer->responseBody);
        outcome.headers = std::move(transfer->responseHeaders);
        curl_easy_cleanup(easy);
        curl_slist_free_all(transfer->headerList);
        deliver(*transfer, std::move(outcome));
    }

    // Hands the answer to the main thread, where the response object is built and the request
    // released.
    void deliver(Transfer& transfer, Outcome outcome)
    {
        // The task holds its own share of the flag, so it can be read after the client is gone;
        // the client pointer is used only while the flag is true.
        runOnMainThread([this, alive = alive_, request = transfer.request, outcome = std::move(outcome)]() mutable {
            if (*alive) {
                auto response = makeRef<HttpResponse>(request);
                response->setSucceed(outcome.succeed);
                response->setResponseCode(outcome.code);
                response->setResponseData(std::move(outcome.body));
                response->setResponseHeaders(std::move(outcome.headers));
                response->setErrorBuffer(outcome.error);
                if (request->getResponseCallback()) request->getResponseCallback()(this, response.get());
            }
            // Balances the retain in send(), whether or not the client still exists.
            request->release();
        });
    }

    CURLM* multi_;
    std::shared_ptr<bool> alive_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::map<CURL*, std::unique_ptr<Transfer>> active_; // network thread only
    std::thread worker_;
};

} // namespace

std::unique_ptr<HttpClient> createCurlHttpClient()
{
    // Runs once, before the first client starts its thread. The result is kept, so after a failure
    // each call logs it and still returns a client.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) log("HttpClient: libcurl failed to initialise");
    return std::make_unique<CurlHttpClient>();
}

} // namespace engine
