#pragma once
// A test double for the HTTP client: it keeps every sent request and answers only when the test
// says so, synchronously, on the calling (main) thread. Install it with
//   auto fake = std::make_unique<engine::HttpClientFake>(); auto* http = fake.get();
//   engine::HttpClient::install(std::move(fake));
#include <string>
#include <vector>

#include "engine/net/http_client.h"

namespace engine {

class HttpClientFake : public HttpClient {
public:
    void send(HttpRequest* request) override;

    // Every request sent so far, answered or not, in sending order.
    const std::vector<RefPtr<HttpRequest>>& sentRequests() const { return sent_; }
    size_t pendingCount() const;

    // Answers request index with a status and body; succeeds like the real client for 2xx.
    // False (and one log line) when the index is unknown or was already answered.
    bool respond(size_t index, long code, const std::string& body,
                 const std::vector<std::string>& headers = {});
    // Fails request index as a transfer that got no answer (code 0).
    bool respondFail(size_t index, const std::string& error);

private:
    bool deliver(size_t index, RefPtr<HttpResponse> response);

    std::vector<RefPtr<HttpRequest>> sent_;
    std::vector<bool> answered_;
};

} // namespace engine
