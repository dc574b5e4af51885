/*
 * Finds the passwords a connection url carries and blanks them out of messages. urlSecrets lists
 * each one raw and percent-decoded, since a message may quote either spelling, and redactSecrets
 * overwrites the matches. Neither keeps state, so the caller holds the list between the two.
 */
#include "storage/postgres_url.h"

#include <algorithm>

#include "app/percent_decoding.h"

namespace server {

namespace {

void addSecret(std::vector<std::string>& secrets, const std::string& raw) {
    if (raw.empty()) return;
    // "p%40ss" is kept as itself and as "p@ss"; a password without escapes decodes to itself and
    // is listed once.
    for (const auto& spelling : {raw, percentDecoded(raw)}) {
        if (std::find(secrets.begin(), secrets.end(), spelling) == secrets.end()) secrets.push_back(spelling);
    }
}

}  // namespace

std::vector<std::string> urlSecrets(const std::string& url) {
    std::vector<std::string> secrets;
    const auto schemeEnd = url.find("://");
    const std::size_t authorityBegin = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    // The last '@' before the path ends the user part, so a stray '@' in a password still
    // counts as part of it.
    const auto pathBegin = url.find_first_of("/?", authorityBegin);
    const std::string authority = url.substr(authorityBegin, pathBegin == std::string::npos ? std::string::npos
                                                                                          : pathBegin - authorityBegin);
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        const std::string user = authority.substr(0, at);
        // Splitting at the first colon keeps later ones in the password: "bob:a:b" yields "a:b".
        if (const auto colon = user.find(':'); colon != std::string::npos) addSecret(secrets, user.substr(colon + 1));
    }
    if (const auto question = url.find('?', authorityBegin); question != std::string::npos) {
        std::size_t begin = question + 1;
        while (begin <= url.size()) {
            // After the last parameter find returns npos, which min clamps to the url's length;
            // begin then lands one past it and the loop ends.
            const auto end = std::min(url.find('&', begin), url.size());
            const std::string parameter = url.substr(begin, end - begin);
            if (parameter.rfind("password=", 0) == 0) addSecret(secrets, parameter.substr(9));
            begin = end + 1;
        }
    }
    return secrets;
}

std::string redactSecrets(std::string message, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        if (secret.empty()) continue;
        // The search resumes behind the three stars, or a password of "*" would match its own
        // replacement forever.
        for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret, at + 3)) {
            message.replace(at, secret.size(), "***");
        }
    }
    return message;
}

}  // namespace server
