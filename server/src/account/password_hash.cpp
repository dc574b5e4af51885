/*
 * Hashes and checks passwords with libsodium's Argon2id string functions. Each entry point makes
 * sure the library is initialised first, so callers need no setup step and may come from several
 * threads.
 */
#include "account/password_hash.h"

#include <sodium.h>

#include <mutex>

namespace server {

namespace {

void initialiseSodium() {
    // A static local is initialised once even when threads race here. sodium_init returns 0 the
    // first time and 1 if it was already done, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready) std::abort();  // no random source: no salt, no token would be safe
}

}  // namespace

std::optional<std::string> hashPassword(const std::string& password, PasswordCost cost) {
    initialiseSodium();
    const bool interactive = cost == PasswordCost::Interactive;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                              interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN,
                              interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    // The buffer is zero-terminated, so the copy ends with the hash text and leaves out the
    // padding.
    return std::string(hash);
}

bool passwordMatches(const std::string& storedHash, const std::string& password) {
    initialiseSodium();
    // A genuine hash plus its terminator fits in crypto_pwhash_STRBYTES, so a longer string cannot
    // be one.
    if (storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    // Salt and cost are read from the stored string, so hashes made at either PasswordCost verify
    // here.
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

const std::string& decoyPasswordHash(PasswordCost cost) {
    static std::once_flag interactiveOnce, minimumOnce;
    static std::string interactive, minimum;
    // One decoy for each cost, because checking takes as long as the cost inside the hash demands.
    // Each is made on first use and kept until the program ends, so the returned reference stays
    // valid.
    std::string& decoy = cost == PasswordCost::Interactive ? interactive : minimum;
    std::call_once(cost == PasswordCost::Interactive ? interactiveOnce : minimumOnce, [&] {
        unsigned char secret[32];
        // Needed before the random bytes are drawn; the call inside hashPassword would come too
        // late.
        initialiseSodium();
        randombytes_buf(secret, sizeof secret);
        // The length is passed explicitly because random bytes may contain zeros.
        decoy = hashPassword(std::string(reinterpret_cast<const char*>(secret), sizeof secret), cost).value_or("");
    });
    return decoy;
}

}  // namespace server
