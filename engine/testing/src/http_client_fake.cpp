/*
 * Keeps requests in sent_ and their answered flags in answered_, where one index addresses both.
 * respond and respondFail build a response and pass it to deliver, which runs the request's
 * callback on the spot and refuses a second answer.
 */
#include "engine/testing/http_client_fake.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

void HttpClientFake::send(HttpRequest* request)
{
    if (!request) return;
    sent_.push_back(RefPtr<HttpRequest>::share(request));
    answered_.push_back(false);
}

size_t HttpClientFake::pendingCount() const
{
    return static_cast<size_t>(std::count(answered_.begin(), answered_.end(), false));
}

bool HttpClientFake::respond(size_t index, long code, const std::string& body, const std::vector<std::string>& headers)
{
    // A null response makes deliver log the index as unknown, and sent_ is not read out of range.
    if (index >= sent_.size()) return deliver(index, nullptr);
    auto response = makeRef<HttpResponse>(sent_[index].get());
    response->setSucceed(isSuccessStatus(code));
    response->setResponseCode(code);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    response->setResponseHeaders(headers);
    if (!response->isSucceed()) response->setErrorBuffer("HTTP status " + std::to_string(code));
    return deliver(index, response);
}

bool HttpClientFake::respondFail(size_t index, const std::string& error)
{
    if (index >= sent_.size()) return deliver(index, nullptr);
    auto response = makeRef<HttpResponse>(sent_[index].get());
    response->setErrorBuffer(error);
    return deliver(index, response);
}

bool HttpClientFake::deliver(size_t index, RefPtr<HttpResponse> response)
{
    // The null test comes first because answered_ has no entry for an unknown index.
    if (!response || answered_[index]) {
        log("HttpClientFake: request %zu is %s", index, response ? "already answered" : "unknown");
        return false;
    }
    // Marked before the callback, so answering the same index again from inside it is refused.
    answered_[index] = true;
    // Keep the request alive through the callback even if the test clears its own references.
    RefPtr<HttpRequest> request = sent_[index];
    if (request->getResponseCallback()) request->getResponseCallback()(this, response.get());
    return true;
}

} // namespace engine
