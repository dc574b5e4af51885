#pragma once
// Session tokens: 256 random bits handed to the client once. The server keeps only their
// BLAKE2b digest, so the session table alone cannot be replayed; with that much entropy a
// fast unsalted digest is enough.
#include <string>

namespace server {

// 64 lower-case hex digits.
std::string newSessionToken();

// The digest stored for a token, as hex.
std::string sessionTokenDigest(const std::string& token);

}  // namespace server
