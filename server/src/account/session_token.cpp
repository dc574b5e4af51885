/*
 * Makes a token from 32 random bytes and digests a token's hex text, not those bytes, with one hex
 * encoder for both.
 */
#include "account/session_token.h"

#include <sodium.h>

namespace server {

namespace {

std::string toHex(const unsigned char* bytes, std::size_t count) {
    // sodium_bin2hex also writes a terminating NUL, so 32 bytes need 65 characters; pop_back then
    // drops it.
    std::string hex(count * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, count);
    hex.pop_back();
    return hex;
}

}  // namespace

std::string newSessionToken() {
    if (sodium_init() < 0) std::abort();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

std::string sessionTokenDigest(const std::string& token) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return toHex(digest, sizeof digest);
}

}  // namespace server
