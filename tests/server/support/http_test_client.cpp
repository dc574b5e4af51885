/*
 * Performs one HTTP exchange per call and returns it as an HttpResult, with connect, certificate
 * and handshake failures given as error text. The get and post calls shape their arguments and
 * pass them to request, which builds the message, connects, wraps the socket in TLS when a
 * certificate is set, and hands the stream to talk. The template talk does the write and read for
 * both kinds of stream. Nothing of an exchange is kept in the client afterwards.
 */
#include "http_test_client.h"

#include <strings.h>

#include <cctype>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace server::test {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

template <class Stream> HttpResult talk(Stream& stream, const http::request<http::string_body>& request)
{
    HttpResult result;
    boost::system::error_code failure;
    http::write(stream, request, failure);
    // A server that refuses a body may answer before it is all sent; the answer still counts.
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Beast stops response bodies at 8 MiB by default; this raises the limit to 64 MiB.
    parser.body_limit(64 * 1024 * 1024);
    // Overwrites the error of the write, so from here on the outcome of the read decides.
    http::read(stream, buffer, parser, failure);
    // A complete header is enough for an answer: if the body breaks off later, the status is still
    // returned and error stays empty.
    if (!parser.is_header_done()) {
        result.error = failure ? failure.message() : "no answer";
        return result;
    }
    auto& response = parser.get();
    result.status = int(response.result_int());
    result.body = std::move(response.body());
    for (const auto& field : response) result.headers.emplace_back(field.name_string(), field.value());
    return result;
}

} // namespace

std::string HttpResult::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

HttpTestClient::HttpTestClient(int port, std::string trustedCertificate, std::string host)
        : port_(port), certificate_(std::move(trustedCertificate)), host_(std::move(host))
{}

HttpResult HttpTestClient::get(const std::string& path, const Params& query, const Params& headers)
{
    return request("GET", query.empty() ? path : path + "?" + formBody(query), {}, {}, headers);
}

HttpResult HttpTestClient::post(const std::string& target, const std::string& body, const std::string& contentType,
                                const Params& headers)
{
    return request("POST", target, body, contentType, headers);
}

HttpResult HttpTestClient::request(const std::string& method, const std::string& target, const std::string& body,
                                   const std::string& contentType, const Params& headers)
{
    asio::io_context io;
    http::request<http::string_body> message;
    message.method_string(method);
    message.target(target);
    message.version(11);
    // Set before the caller's headers, which go through set as well: a Host or Content-Type among
    // them replaces the one made here, and a name given twice keeps its last value.
    message.set(http::field::host, host_ + ":" + std::to_string(port_));
    if (!contentType.empty()) message.set(http::field::content_type, contentType);
    for (const auto& [name, value] : headers) message.set(name, value);
    message.body() = body;
    // Adds the Content-Length. A POST with an empty body then says 0, while a plain GET carries no
    // length.
    if (method != "GET" || !body.empty()) message.prepare_payload();
    message.keep_alive(false);

    beast::tcp_stream tcp(io);
    tcp.expires_after(timeout);
    boost::system::error_code failure;
    // The host must be a numeric address: make_address resolves no names and throws on one.
    tcp.connect(asio::ip::tcp::endpoint(asio::ip::make_address(host_), static_cast<unsigned short>(port_)), failure);
    HttpResult result;
    if (failure) {
        result.error = failure.message();
        return result;
    }
    if (certificate_.empty()) return talk(tcp, message);
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_verify_mode(asio::ssl::verify_peer);
    tls.load_verify_file(certificate_, failure);
    if (failure) {
        result.error = "cannot load " + certificate_ + ": " + failure.message();
        return result;
    }
    beast::ssl_stream<beast::tcp_stream> stream(std::move(tcp), tls);
    stream.handshake(asio::ssl::stream_base::client, failure);
    if (failure) {
        result.error = "TLS: " + failure.message();
        return result;
    }
    return talk(stream, message);
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string body;
    for (const auto& [key, value] : fields) {
        if (!body.empty()) body += '&';
        // Only values are encoded; keys go in as they are, so they must need no escaping.
        body += key + '=';
        // Unsigned, so that bytes from 0x80 up are valid for isalnum and as an index: 0xC3 gives
        // digits 12 and 3, hence %C3.
        for (unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                body += char(c);
            } else {
                body += '%';
                body += kHex[c >> 4];
                body += kHex[c & 15];
            }
        }
    }
    return body;
}

} // namespace server::test
