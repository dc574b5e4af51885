/*
 * Makes secrets from 32 random bytes and digests a secret's hex text rather than its raw bytes;
 * both entry points first make sure libsodium is initialised.
 */
#include "app/secret_token.h"

#include <sodium.h>

#include <array>
#include <cstdlib>

namespace server {

namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
    // The extra character holds the NUL that sodium_bin2hex writes, and pop_back removes it.
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

// sodium_init returns 1 when it has already run, so calling this each time is harmless.
void ensureSodium() {
    // Without a working random source no token may be made at all.
    if (sodium_init() < 0) std::abort();
}

}  // namespace

std::string newSecretToken() {
    ensureSodium();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return hex(bytes.data(), bytes.size());
}

std::string secretTokenDigest(const std::string& token) {
    ensureSodium();
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return hex(digest.data(), digest.size());
}

}  // namespace server
