/*
 * Builds the server's TLS context in a fixed order: protocol versions and suites first, then the
 * certificate chain, then the key that must belong to it. The first step that fails sets error and
 * returns null, so a caller does not get a half-configured context.
 */
#include "http/tls_context.h"

#include <openssl/ssl.h>

namespace server {

namespace {

// Applies to TLS 1.2 only; OpenSSL keeps the 1.3 suites in a separate list that this call leaves
// alone. The order matters, as the server's preference decides below.
constexpr const char* kTls12Suites = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                     "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                     "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

} // namespace

std::shared_ptr<boost::asio::ssl::context> serverTlsContext(const std::string& certificateFile,
                                                            const std::string& keyFile, std::string& error)
{
    namespace ssl = boost::asio::ssl;
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    boost::system::error_code failure;
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                             ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                         failure);
    // The minimum version and the suite list are set through OpenSSL's own handle, which the
    // context still owns.
    SSL_CTX* native = context->native_handle();
    if (!failure &&
        (SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1 ||
         SSL_CTX_set_cipher_list(native, kTls12Suites) != 1)) {
        error = "the TLS suites cannot be set";
        return nullptr;
    }
    // The first suite in the server's order that both sides know is taken, not the client's
    // favourite. A client cannot start a second handshake on an open connection.
    SSL_CTX_set_options(native, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
    if (!failure) context->use_certificate_chain_file(certificateFile, failure);
    if (failure) {
        error = "the TLS certificate cannot be loaded: " + failure.message();
        return nullptr;
    }
    context->use_private_key_file(keyFile, ssl::context::pem, failure);
    // The check compares the key with the certificate loaded above, so the chain has to be in
    // place first.
    if (failure || SSL_CTX_check_private_key(native) != 1) {
        error = "the TLS key cannot be loaded or does not match the certificate";
        return nullptr;
    }
    return context;
}

} // namespace server
