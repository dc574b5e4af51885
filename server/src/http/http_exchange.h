#pragma once
// An HTTP request and its answer as the handlers see them, free of the transport: the server
// reads and checks the message, the handlers only decide what to answer.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method; // "GET", "POST", …
    std::string path; // before '?', still percent-encoded
    std::string query; // after '?', still percent-encoded
    HttpHeaders headers;
    std::string body;
    // The client's address: the peer's, or the one a trusted proxy forwarded.
    std::string peer;

    // The first header of that name (any case), empty when absent.
    std::string header(std::string_view name) const;
};

struct HttpAnswer {
    int status = 200;
    std::string contentType; // none sent when empty
    std::string body;
    HttpHeaders headers;
    // The path is logged only by its size: a handler that takes any path says so for what it
    // does not serve, since the text is whatever a stranger typed.
    bool unknownPath = false;
    // Added to the request's log line: an outcome the status does not tell (a refused login
    // answered 200, say). Never a secret.
    std::string outcome;

    static HttpAnswer text(int status, std::string body, std::string contentType = "text/plain");
};

using HttpHandler = std::function<HttpAnswer(const HttpRequest&)>;

} // namespace server
