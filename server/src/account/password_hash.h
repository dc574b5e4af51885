#pragma once
// Account passwords are kept only as Argon2id hashes (libsodium's self-describing strings, salt
// and cost included), so a stolen database does not give the passwords away.
#include <optional>
#include <string>

namespace server {

enum class PasswordCost {
    Interactive,  // libsodium's interactive limits: what the service uses
    Minimum,      // the cheapest Argon2id; only for tests, which hash many passwords
};

// Nullopt only when the machine cannot give the memory the hash needs.
std::optional<std::string> hashPassword(const std::string& password, PasswordCost cost);

bool passwordMatches(const std::string& storedHash, const std::string& password);

// A valid hash of no known password: checked against when the user does not exist, so that an
// unknown name takes as long to refuse as a wrong password.
const std::string& decoyPasswordHash(PasswordCost cost);

}  // namespace server
