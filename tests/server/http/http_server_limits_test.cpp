// The HTTP listener's deadlines and caps, each shortened so a test sees it bite at once.
#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <filesystem>

#include "../account/temporary_folder.h"
#include "../support/http_test_client.h"
#include "../support/loopback_http_server.h"
#include "account/tls_certificate.h"
#include "app/trusted_proxies.h"
#include "attack_support.h"
#include "http/tls_context.h"

namespace server::test {
namespace {

using namespace std::chrono_literals;

HttpLimits shortLimits()
{
    HttpLimits limits;
    limits.headerTimeout = 300ms;
    limits.bodyTimeout = 1500ms;
    limits.bodyGrace = 200ms;
    limits.minimumBodyRate = 1024;
    limits.idleTimeout = 300ms;
    limits.tlsHandshakeTimeout = 300ms;
    limits.maxBodyBytes = 4096;
    return limits;
}

// Answers with the body's size and the client address it was told.
void mountEcho(HttpServer& http)
{
    http.route("/echo", [](const HttpRequest& request) {
        return HttpAnswer::text(200, request.peer + " " + std::to_string(request.body.size()));
    });
}

class HttpServerLimits : public ::testing::Test {
protected:
    HttpServer::Options options_{"http", shortLimits(), nullptr, nullptr, nullptr};
    LoopbackHttpServer running_{mountEcho, options_};
};

TEST_F(HttpServerLimits, SlowOrSilentClientsAreCutOffAtTheirDeadline)
{
    struct Case {
        const char* name;
        std::string opening;
        std::string drip; // sent every 50 ms afterwards
    };
    const Case cases[] = {
        {"silent", "", ""},
        {"header dripped", "GET /echo HTTP/1.1\r\n", "X-Slow: 1\r\n"},
        {"body below the least rate", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4000\r\n\r\n", "a"},
        {"idle after an answer", "GET /echo HTTP/1.1\r\nHost: x\r\n\r\n", ""},
    };
    for (const auto& c : cases) {
        RawConnection connection(running_.port());
        ASSERT_TRUE(connection.send(c.opening)) << c.name;
        bool closed = false;
        for (int i = 0; i < 40 && !closed; ++i) {
            if (!c.drip.empty()) connection.send(c.drip);
            closed = connection.closedWithin(50ms);
        }
        EXPECT_TRUE(closed) << c.name << " was still open after 2 s";
    }
}

TEST_F(HttpServerLimits, OversizedRequestsAreRefusedWithTheirStatus)
{
    std::string manyFields = "GET /echo HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 101; ++i) manyFields += "X-F" + std::to_string(i) + ": 1\r\n";
    std::string chunked = "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 10; ++i) chunked += "200\r\n" + std::string(0x200, 'a') + "\r\n";
    // Tiny chunks: little payload, but every framing byte counts against the cap.
    std::string framing = "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 1000; ++i) framing += "1;pad=xxxx\r\na\r\n";
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"header block over 16 KiB", "GET /echo HTTP/1.1\r\nX-Big: " + std::string(17 * 1024, 'a') + "\r\n\r\n", "431"},
        {"over 100 fields", manyFields + "\r\n", "431"},
        {"declared body over the cap", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n", "413"},
        {"chunked body over the cap", chunked + "0\r\n\r\n", "413"},
        {"chunk framing over the cap", framing + "0\r\n\r\n", "413"},
        {"not HTTP", "HELLO\r\n\r\n", "400"},
    };
    for (const auto& c : cases) {
        RawConnection connection(running_.port());
        connection.send(c.request);
        const std::string answer = connection.receiveAll();
        EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.name;
    }
    EXPECT_EQ(HttpTestClient(running_.port()).post("/echo", std::string(4000, 'a')).body, "127.0.0.1 4000");
}

TEST_F(HttpServerLimits, UnknownPathsAndHeadAnswers)
{
    HttpTestClient client(running_.port());
    EXPECT_EQ(client.get("/nowhere").status, 404);
    const auto head = client.request("HEAD", "/echo", {}, {}, {});
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
}

TEST(HttpServerTls, AHalfOpenHandshakeIsCutOffAndOnlyAeadSuitesAreOffered)
{
    server::testing::TemporaryFolder folder;
    TlsFiles files;
    std::string error;
    ASSERT_TRUE(ensureSelfSignedCertificate(folder.path().string(), files, error)) << error;
    HttpServer::Options options{"account", shortLimits(), serverTlsContext(files.certificate, files.privateKey, error),
                                nullptr, nullptr};
    ASSERT_TRUE(options.tls) << error;
    LoopbackHttpServer running(mountEcho, options);

    RawConnection halfOpen(running.port());
    halfOpen.send(std::string("\x16\x03\x01\x02\x00\x01", 6));
    EXPECT_TRUE(halfOpen.closedWithin(2s));
    EXPECT_EQ(HttpTestClient(running.port(), files.certificate).post("/echo", "abc").body, "127.0.0.1 3");

    SSL_CTX* native = options.tls->native_handle();
    SSL* probe = SSL_new(native);
    ASSERT_TRUE(probe);
    STACK_OF(SSL_CIPHER)* suites = SSL_get_ciphers(probe);
    for (int i = 0; i < sk_SSL_CIPHER_num(suites); ++i) {
        const SSL_CIPHER* suite = sk_SSL_CIPHER_value(suites, i);
        const std::string name = SSL_CIPHER_get_name(suite);
        if (name.rfind("TLS_", 0) == 0) continue; // TLS 1.3 names its suites so, all AEAD
        EXPECT_TRUE(SSL_CIPHER_is_aead(suite)) << name;
        EXPECT_EQ(SSL_CIPHER_get_kx_nid(suite), NID_kx_ecdhe) << name;
    }
    SSL_free(probe);
}

TEST(HttpServerForwarding, OnlyATrustedProxyNamesTheClient)
{
    std::string error;
    const auto loopbackTrusted = TrustedProxies::parse({"127.0.0.1"}, error);
    const auto othersTrusted = TrustedProxies::parse({"10.0.0.0/8"}, error);
    const TrustedProxies none;
    const struct {
        const char* name;
        const TrustedProxies* trusted;
        test::Params headers;
        const char* client;
    } cases[] = {
        {"no proxy trusted", &none, {{"X-Forwarded-For", "203.0.113.5"}}, "127.0.0.1"},
        {"another proxy trusted", &*othersTrusted, {{"X-Forwarded-For", "203.0.113.5"}}, "127.0.0.1"},
        {"trusted, X-Forwarded-For", &*loopbackTrusted, {{"X-Forwarded-For", "203.0.113.5"}}, "203.0.113.5"},
        {"trusted, Forwarded", &*loopbackTrusted, {{"Forwarded", "for=\"[2001:db8::7]:4711\""}}, "2001:db8::7"},
        {"trusted, nothing forwarded", &*loopbackTrusted, {}, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        HttpServer::Options options;
        options.trustedProxies = c.trusted;
        LoopbackHttpServer running(mountEcho, options);
        EXPECT_EQ(HttpTestClient(running.port()).get("/echo", {}, c.headers).body, std::string(c.client) + " 0")
            << c.name;
    }
}

} // namespace
} // namespace server::test
