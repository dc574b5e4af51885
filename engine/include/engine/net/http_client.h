#pragma once
// The HTTP client: requests are sent from the main thread, performed elsewhere, and answered on
// the main thread through the request's callback (one call per request, success or not). A
// response succeeds when the transfer completed with a 2xx status; otherwise the error buffer
// says why. The connect and read time-outs are process-wide and apply to requests started after
// they are set; each request has its own total deadline on top of them.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return data_; }
    // Whole header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    // A PEM file of the certificates to trust for this request instead of the system's, for a
    // service with a certificate of its own; empty trusts the system's. Verification stays on.
    void setCaFile(const std::string& path) { caFile_ = path; }
    const std::string& getCaFile() const { return caFile_; }
    // The largest answer body taken; a longer one fails the request ("answer larger than N
    // bytes") instead of filling memory. Every request has one, whoever sends it.
    static constexpr size_t kDefaultMaxResponseBytes = 8 * 1024 * 1024;
    void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }
    size_t getMaxResponseBytes() const { return maxResponseBytes_; }
    // The whole exchange, from the name lookup to the last byte of the answer, ends in failure
    // ("timed out") past this: a server that trickles its answer or never finishes it holds
    // nobody longer. Every request has one, whoever sends it.
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds getTimeout() const { return timeout_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }

private:
    std::string url_;
    Type type_ = Type::GET;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string caFile_;
    size_t maxResponseBytes_ = kDefaultMaxResponseBytes;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    std::string tag_;
    Callback callback_;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : request_(RefPtr<HttpRequest>::share(request)) {}

    HttpRequest* getHttpRequest() const { return request_.get(); }
    bool isSucceed() const { return succeed_; }
    void setSucceed(bool succeed) { succeed_ = succeed; }
    // The HTTP status, 0 when no answer arrived.
    long getResponseCode() const { return responseCode_; }
    void setResponseCode(long code) { responseCode_ = code; }
    std::vector<char>* getResponseData() { return &data_; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    // Raw header lines of the answer, status line included.
    const std::vector<std::string>& getResponseHeaders() const { return headers_; }
    void setResponseHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::string& getErrorBuffer() const { return error_; }
    void setErrorBuffer(const std::string& error) { error_ = error; }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long responseCode_ = 0;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string error_;
};

class HttpClient {
public:
    // The installed client; the libcurl one until another is installed.
    static HttpClient& getInstance();
    // Replaces the client; the previous one is shut down first. nullptr goes back to libcurl.
    static void install(std::unique_ptr<HttpClient> client);

    virtual ~HttpClient() = default;
    // Retains the request until its callback has run.
    virtual void send(HttpRequest* request) = 0;

    static void setTimeoutForConnect(int seconds);
    static int getTimeoutForConnect();
    // Longest silence while waiting for the answer, in seconds.
    static void setTimeoutForRead(int seconds);
    static int getTimeoutForRead();
};

// A client on libcurl with its own network thread.
std::unique_ptr<HttpClient> createCurlHttpClient();

// Whether a status code counts as a successful answer.
inline bool isSuccessStatus(long code) { return code >= 200 && code < 300; }

} // namespace engine
