#pragma once
// The account service's TLS: version 1.2 with forward-secret AEAD suites only (ECDHE with
// AES-GCM or ChaCha20-Poly1305), and TLS 1.3 with its own suites; nothing older.
#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace server {

// Null with error when the certificate chain or the key cannot be loaded, or do not match.
std::shared_ptr<boost::asio::ssl::context> serverTlsContext(const std::string& certificateFile,
                                                            const std::string& keyFile, std::string& error);

} // namespace server
