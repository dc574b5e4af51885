#pragma once
// A plain blocking HTTP/1.1 client for the server's tests: one connection per request, plain
// or TLS (trusting only the given certificate file), with a deadline on the whole exchange.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace server::test {

// "a=1&b=x%20y" from its pairs.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

struct HttpResult {
    int status = 0; // 0: no answer (error says why)
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;

    explicit operator bool() const { return status > 0; }
    const HttpResult* operator->() const { return this; }
    // The first header of that name (any case), empty when absent.
    std::string header(const std::string& name) const;
};

using Params = std::vector<std::pair<std::string, std::string>>;

class HttpTestClient {
public:
    // trustedCertificate: speak TLS and trust only that PEM file.
    explicit HttpTestClient(int port, std::string trustedCertificate = {}, std::string host = "127.0.0.1");

    HttpResult get(const std::string& target) { return request("GET", target, {}, {}, {}); }
    // query is form-encoded after '?'.
    HttpResult get(const std::string& path, const Params& query, const Params& headers = {});
    HttpResult post(const std::string& target, const std::string& body,
                    const std::string& contentType = "application/x-www-form-urlencoded", const Params& headers = {});
    // A form body from its fields.
    HttpResult post(const std::string& target, const Params& form) { return post(target, formBody(form)); }
    HttpResult request(const std::string& method, const std::string& target, const std::string& body,
                       const std::string& contentType, const Params& headers);

    std::chrono::seconds timeout{10};

private:
    int port_;
    std::string certificate_;
    std::string host_;
};

} // namespace server::test
