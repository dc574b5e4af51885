/*
 * Turns an access token into a player's id and name by asking the Graph two questions. The
 * constructor splits the base address into origin_ and path_ and records in addressError_ why it
 * can't be used; verify gives up on that error before any request is made. It then fetches /me and
 * /app through askGraph and accepts the identity only if the app id matches appId_. Failures come
 * back as nullopt with the reason in error.
 */
#include "facebook/graph_token_verifier.h"

#include <arpa/inet.h>

#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace server {

namespace {

constexpr std::size_t kLongestToken = 4096;
constexpr std::size_t kLongestId = 32;
constexpr std::size_t kLongestName = 256;
constexpr time_t kConnectSeconds = 5;
constexpr time_t kReadSeconds = 10;

bool isLoopbackHost(std::string host) {
    // Brackets belong to URLs, and inet_pton doesn't accept them.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The host part of an authority "host", "host:port", "[v6]" or "[v6]:port".
std::string hostOf(const std::string& authority) {
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        // Without a closing bracket the text is returned whole, and isLoopbackHost then doesn't
        // recognise it.
        return close == std::string::npos ? authority : authority.substr(0, close + 1);
    }
    // "localhost:8080" gives "localhost", and ":8080" gives an empty host, which the constructor
    // refuses.
    return authority.substr(0, authority.find(':'));
}

// Tokens are printable ASCII without spaces; anything else is not a token and is not sent.
bool looksLikeToken(const std::string& token) {
    return !token.empty() && token.size() <= kLongestToken &&
           std::all_of(token.begin(), token.end(), [](unsigned char c) { return c > ' ' && c < 0x7f; });
}

bool isDecimalId(const std::string& id) {
    return !id.empty() && id.size() <= kLongestId &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Graph's refusals carry {"error":{"type","code"}}; their message may echo what was sent, so
// only the type and code are passed on.
std::string describeRefusal(const httplib::Response& response) {
    std::string why = "Facebook refused the token (HTTP " + std::to_string(response.status);
    rapidjson::Document answer;
    answer.Parse(response.body.c_str(), response.body.size());
    // A body that isn't the expected JSON leaves just the status. A full refusal reads "Facebook
    // refused the token (HTTP 400, OAuthException 190)".
    if (!answer.HasParseError() && answer.IsObject() && answer.HasMember("error") && answer["error"].IsObject()) {
        const auto& failure = answer["error"];
        if (failure.HasMember("type") && failure["type"].IsString())
            why += std::string(", ") + failure["type"].GetString();
        if (failure.HasMember("code") && failure["code"].IsInt()) why += " " + std::to_string(failure["code"].GetInt());
    }
    return why + ")";
}

// The parsed JSON of a Graph answer, or nullopt with error set.
std::optional<rapidjson::Document> askGraph(httplib::Client& client, const std::string& path,
                                            const httplib::Params& query, std::string& error) {
    const auto response = client.Get(path, query, httplib::Headers{}, httplib::Progress{});
    // An empty result means that no HTTP answer arrived at all, for instance on a timeout; a
    // refusal by Graph does have a response and is handled below.
    if (!response) {
        error = "Facebook could not be reached (" + httplib::to_string(response.error()) + ")";
        return std::nullopt;
    }
    if (response->status != 200) {
        error = describeRefusal(*response);
        return std::nullopt;
    }
    rapidjson::Document answer;
    answer.Parse(response->body.c_str(), response->body.size());
    if (answer.HasParseError()) {
        error = "Facebook's answer is not JSON";
        return std::nullopt;
    }
    return answer;
}

}  // namespace

GraphTokenVerifier::GraphTokenVerifier(const std::string& graphBaseUrl, std::string appId, std::string caFile)
    : appId_(std::move(appId)), caFile_(std::move(caFile)) {
    const auto schemeEnd = graphBaseUrl.find("://");
    if (schemeEnd == std::string::npos) {
        addressError_ = "the Graph address has no scheme";
        return;
    }
    const std::string scheme = graphBaseUrl.substr(0, schemeEnd);
    const auto pathStart = graphBaseUrl.find('/', schemeEnd + 3);
    const std::string authority = graphBaseUrl.substr(schemeEnd + 3, pathStart - (schemeEnd + 3));
    path_ = pathStart == std::string::npos ? "" : graphBaseUrl.substr(pathStart);
    while (!path_.empty() && path_.back() == '/') path_.pop_back();
    if (authority.empty() || hostOf(authority).empty()) {
        addressError_ = "the Graph address has no host";
    } else if (scheme != "https" && scheme != "http") {
        addressError_ = "the Graph address must be https";
    } else if (scheme == "http" && !isLoopbackHost(hostOf(authority))) {
        addressError_ = "plain http to the Graph is allowed only on loopback";
    } else if (path_.find_first_of("?#") != std::string::npos) {
        addressError_ = "the Graph address must not hold a query";
    }
    // An earlier address error takes precedence over the missing app id.
    if (addressError_.empty() && appId_.empty()) addressError_ = "no Facebook app id is set";
    origin_ = scheme + "://" + authority;
}

std::optional<FacebookIdentity> GraphTokenVerifier::verify(const std::string& accessToken, std::string& error) {
    if (!addressError_.empty()) {
        error = addressError_;
        return std::nullopt;
    }
    if (!looksLikeToken(accessToken)) {
        error = "the Facebook token is malformed";
        return std::nullopt;
    }
    httplib::Client client(origin_);
    client.set_connection_timeout(kConnectSeconds, 0);
    client.set_read_timeout(kReadSeconds, 0);
    // A redirect would carry the request to another address. Unfollowed, it is simply a status
    // other than 200 and so a refusal.
    client.set_follow_location(false);
    client.enable_server_certificate_verification(true);
    if (!caFile_.empty()) client.set_ca_cert_path(caFile_.c_str());

    // Both requests must succeed: /me says whose token it is, /app which app it was issued to.
    const auto me = askGraph(client, path_ + "/me", {{"fields", "id,name"}, {"access_token", accessToken}}, error);
    if (!me) return std::nullopt;
    const auto app = askGraph(client, path_ + "/app", {{"access_token", accessToken}}, error);
    if (!app) return std::nullopt;
    // Type checks come before GetString, which rapidjson allows only on strings. An answer without
    // a usable id is refused like a foreign app's.
    if (!app->IsObject() || !app->HasMember("id") || !(*app)["id"].IsString() || (*app)["id"].GetString() != appId_) {
        error = "the Facebook token was issued to another app";
        return std::nullopt;
    }
    const rapidjson::Document& answer = *me;
    if (!answer.IsObject() || !answer.HasMember("id") || !answer["id"].IsString() ||
        !answer.HasMember("name") || !answer["name"].IsString()) {
        error = "Facebook's answer has no id and name";
        return std::nullopt;
    }
    FacebookIdentity identity{answer["id"].GetString(), answer["name"].GetString()};
    // The id must be 1 to 32 digits and the name at most 256 bytes; an empty name passes.
    if (!isDecimalId(identity.id) || identity.name.size() > kLongestName) {
        error = "Facebook's answer holds an unusable id or name";
        return std::nullopt;
    }
    return identity;
}

}  // namespace server
