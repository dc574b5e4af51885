#pragma once
// Keeping a database password out of every message the server prints or returns.
#include <string>
#include <vector>

namespace server {

// The password a postgresql:// url carries (in its user part or as a password= parameter),
// raw and percent-decoded; empty when it has none.
std::vector<std::string> urlSecrets(const std::string& url);

// message with every occurrence of each secret replaced by "***".
std::string redactSecrets(std::string message, const std::vector<std::string>& secrets);

}  // namespace server
