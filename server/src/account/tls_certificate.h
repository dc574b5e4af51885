#pragma once
// The account service speaks only HTTPS. A studio gives it a real certificate; on a developer's
// machine it makes its own for localhost once and keeps it in the data directory, and the game
// trusts exactly that certificate through its CA-file setting.
#include <string>

namespace server {

struct TlsFiles {
    std::string certificate;
    std::string privateKey;
};

// <dataDir>/tls/cert.pem and key.pem: reused when both are there, belong together and have
// not expired; otherwise made anew (P-256 key, names localhost, 127.0.0.1 and ::1). The key
// file is readable by its owner only.
bool ensureSelfSignedCertificate(const std::string& dataDir, TlsFiles& files, std::string& error);

}  // namespace server
