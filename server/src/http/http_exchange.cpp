/*
 * Compares header names by length, then by letters, and builds an answer from its parts.
 */
#include "http/http_exchange.h"

#include <strings.h>

namespace server {

std::string HttpRequest::header(std::string_view name) const
{
    // Without the length check, a search for "Content" would match "Content-Type".
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return {};
}

HttpAnswer HttpAnswer::text(int status, std::string body, std::string contentType)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.contentType = std::move(contentType);
    return answer;
}

} // namespace server
