#include "facebook/graph_token_verifier.h"

#include <arpa/inet.h>

#include <curl/curl.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace server {

namespace {

constexpr std::size_t kLongestToken = 4096;
constexpr std::size_t kLongestId = 32;
constexpr std::size_t kLongestName = 256;
constexpr long kConnectSeconds = 5;
// The whole exchange, connection included: a Graph that trickles its answer is cut off too.
constexpr long kExchangeSeconds = 10;
// Graph's answers to these two questions are a few hundred bytes.
constexpr std::size_t kLargestAnswer = 64 * 1024;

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

struct GraphAnswer {
    long status = 0;
    std::string body;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target)
{
    auto& body = static_cast<GraphAnswer*>(target)->body;
    if (body.size() + size * count > kLargestAnswer) return 0; // ends the transfer
    body.append(data, size * count);
    return size * count;
}

// Graph's refusals carry {"error":{"type","code"}}; their message may echo what was sent, so
// only the type and code are passed on.
std::string describeRefusal(const GraphAnswer& response)
{
    std::string why = "Facebook refused the token (HTTP " + std::to_string(response.status);
    rapidjson::Document answer;
    answer.Parse(response.body.c_str(), response.body.size());
    if (!answer.HasParseError() && answer.IsObject() && answer.HasMember("error") && answer["error"].IsObject()) {
        const auto& failure = answer["error"];
        if (failure.HasMember("type") && failure["type"].IsString())
            why += std::string(", ") + failure["type"].GetString();
        if (failure.HasMember("code") && failure["code"].IsInt()) why += " " + std::to_string(failure["code"].GetInt());
    }
    return why + ")";
}

using Curl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// "a=1&b=2" with every value escaped.
std::string queryOf(CURL* curl, const std::vector<std::pair<std::string, std::string>>& query)
{
    std::string text;
    for (const auto& [key, value] : query) {
        std::unique_ptr<char, decltype(&curl_free)> escaped(
            curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size())), curl_free);
        if (!text.empty()) text += '&';
        text += key + '=' + (escaped ? escaped.get() : "");
    }
    return text;
}

// The parsed JSON of a Graph answer, or nullopt with error set.
std::optional<rapidjson::Document> askGraph(const std::string& url, const std::string& caFile, std::string& error)
{
    Curl curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "Facebook could not be reached (no HTTP client)";
        return std::nullopt;
    }
    GraphAnswer response;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kExchangeSeconds);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
    const CURLcode outcome = curl_easy_perform(handle);
    if (outcome != CURLE_OK) {
        error = std::string("Facebook could not be reached (") + curl_easy_strerror(outcome) + ")";
        return std::nullopt;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    if (response.status != 200) {
        error = describeRefusal(response);
        return std::nullopt;
    }
    rapidjson::Document answer;
    answer.Parse(response.body.c_str(), response.body.size());
    if (answer.HasParseError()) {
        error = "Facebook's answer is not JSON";
        return std::nullopt;
    }
    return answer;
}

}  // namespace

GraphTokenVerifier::GraphTokenVerifier(const std::string& graphBaseUrl, std::string appId, std::string caFile)
    : appId_(std::move(appId)), caFile_(std::move(caFile)) {
    // Once per process, before any thread asks the Graph.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!curlReady) addressError_ = "the HTTP client cannot start";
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
    std::string meQuery, appQuery;
    {
        Curl escaper(curl_easy_init(), curl_easy_cleanup);
        if (!escaper) {
            error = "Facebook could not be reached (no HTTP client)";
            return std::nullopt;
        }
        meQuery = queryOf(escaper.get(), {{"fields", "id,name"}, {"access_token", accessToken}});
        appQuery = queryOf(escaper.get(), {{"access_token", accessToken}});
    }
    const auto me = askGraph(origin_ + path_ + "/me?" + meQuery, caFile_, error);
    if (!me) return std::nullopt;
    const auto app = askGraph(origin_ + path_ + "/app?" + appQuery, caFile_, error);
    if (!app) return std::nullopt;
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
    if (!isDecimalId(identity.id) || identity.name.size() > kLongestName) {
        error = "Facebook's answer holds an unusable id or name";
        return std::nullopt;
    }
    return identity;
}

}  // namespace server
