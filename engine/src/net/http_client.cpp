#include "engine/net/http_client.h"

#include <atomic>

namespace engine {
namespace {

// The game sets its own values at start-up; these cover tools and tests that do not.
std::atomic<int> connectTimeout{30};
std::atomic<int> readTimeout{60};

std::unique_ptr<HttpClient>& installed()
{
    static std::unique_ptr<HttpClient> client;
    return client;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (!installed()) installed() = createCurlHttpClient();
    return installed().get();
}

void HttpClient::install(std::unique_ptr<HttpClient> client)
{
    installed().reset();
    installed() = std::move(client);
}

void HttpClient::setTimeoutForConnect(int seconds) { connectTimeout = seconds; }
int HttpClient::getTimeoutForConnect() { return connectTimeout; }
void HttpClient::setTimeoutForRead(int seconds) { readTimeout = seconds; }
int HttpClient::getTimeoutForRead() { return readTimeout; }

} // namespace engine
