#include "engine/net/http_client.h"

#include <atomic>

#include "platform/runtime.h"

namespace engine {
namespace {

// The game sets its own values at start-up; these cover tools and tests that do not.
std::atomic<int> connectTimeout{30};
std::atomic<int> readTimeout{60};

} // namespace

HttpClient& HttpClient::getInstance()
{
    auto& http = Runtime::current().http;
    if (!http) http = createPlatformHttpClient();
    return *http;
}

void HttpClient::install(std::unique_ptr<HttpClient> client)
{
    auto& http = Runtime::current().http;
    http.reset();
    http = std::move(client);
}

void HttpClient::setTimeoutForConnect(int seconds) { connectTimeout = seconds; }
int HttpClient::getTimeoutForConnect() { return connectTimeout; }
void HttpClient::setTimeoutForRead(int seconds) { readTimeout = seconds; }
int HttpClient::getTimeoutForRead() { return readTimeout; }

} // namespace engine
