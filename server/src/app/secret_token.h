#pragma once
// Secrets the server hands out once — account sessions and game login tickets: 256 random bits
// the client keeps, of which the server stores only a BLAKE2b digest, so a copy of the
// database lets nobody in. With that much entropy a fast unsalted digest is enough.
#include <string>

namespace server {

// 32 random bytes as 64 lower-case hex digits.
std::string newSecretToken();

// The stored form of a token (BLAKE2b-256, hex).
std::string secretTokenDigest(const std::string& token);

}  // namespace server
