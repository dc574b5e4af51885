/*
 * Turns form fields into a POST body, sends it through the engine's HTTP client and hands the
 * outcome to one callback. WWW::CREATE makes the exchange and calls request, which checks the
 * address first: a refused one ends in fail, an accepted one is sent and comes back through
 * onResponse. Both endings fill the result members before they take the callback out of callback_
 * and call it, so the caller can read the body or the reason there. URLs are picked apart with
 * libcurl's own parser, both for the address check and for cleaning error texts.
 */
#include "services/account_www.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cstdio>
#include <memory>

#include "core/game_settings.h"
#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/main_thread.h"

namespace account {

namespace {

bool isFormSafe(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_';
}

// Works byte by byte: a space becomes "+", any other byte outside the safe set becomes "%" and two
// hex digits. "é" in UTF-8 (C3 A9) gives "%C3%A9", and a literal "+" gives "%2B", so it cannot be
// taken for a space.
std::string formEncode(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up stay positive and c >> 4 stays within 0 to 15 as an
    // index.
    for (unsigned char c : text) {
        if (isFormSafe(c)) {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0f];
        }
    }
    return encoded;
}

std::string asciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct UrlRelease {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Empty when the URL lacks the part. libcurl allocates the text, so it is copied and then released
// with curl_free.
std::string urlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string value = text;
    curl_free(text);
    return value;
}

// A name that only starts like a loopback address ("127.0.0.1.example.test") is anywhere.
bool isLoopbackHost(const std::string& host)
{
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return host == "localhost" || host == "[::1]" || host == "::1";
}

// The client's reason names the host it could not reach; the player and the log are told of
// "the account service" instead, as the service's address stays out of both.
std::string withoutHost(std::string text, const std::string& url)
{
    std::unique_ptr<CURLU, UrlRelease> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return text;
    const std::string host = urlPart(parsed.get(), CURLUPART_HOST);
    if (host.empty()) return text;
    const std::string instead = "the account service";
    // The search resumes after the inserted text; a host named "account" would otherwise be found
    // in its own replacement without end.
    for (size_t at = text.find(host); at != std::string::npos; at = text.find(host, at + instead.size()))
        text.replace(at, host.size(), instead);
    return text;
}

} // namespace

bool WWW::isSafeAddress(const std::string& url)
{
    std::unique_ptr<CURLU, UrlRelease> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    if (scheme == "https") return true;
    return scheme == "http" && isLoopbackHost(urlPart(parsed.get(), CURLUPART_HOST));
}

void WWWForm::addField(const std::string& key, const std::string& value)
{
    // Adding username "a b" and then password "x&y" gives "username=a+b&password=x%26y".
    if (fieldCount_ > 0) body_ += '&';
    body_ += formEncode(key);
    body_ += '=';
    body_ += formEncode(value);
    ++fieldCount_;
}

void WWWForm::addFieldLowerCase(const std::string& key, const std::string& value) { addField(key, asciiLower(value)); }

void WWWForm::addFieldIfValid(const std::string& key, const std::string& value)
{
    if (!value.empty()) addField(key, value);
}

engine::RefPtr<WWW> WWW::CREATE(const std::string& url, const WWWForm& form, Callback callback)
{
    auto www = engine::makeRef<WWW>();
    www->request(url, form, std::move(callback));
    return www;
}

void WWW::request(const std::string& url, const WWWForm& form, Callback callback)
{
    callback_ = std::move(callback);
    if (!isSafeAddress(url)) {
        // The form carries the password: it is not sent where anyone on the way could read it.
        engine::log("AccountClient: the account service address is not https; nothing sent");
        // The task holds the exchange, so it is still there for fail even if the caller has
        // dropped it.
        engine::RefPtr<WWW> self = engine::RefPtr<WWW>::share(this);
        engine::runOnMainThread([self] { self->fail("The account service address is not secure (https is needed)."); });
        return;
    }
    auto request = engine::makeRef<engine::HttpRequest>();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setRequestData(form.getBody().data(), form.getBody().size());
    request->setCaFile(GameSettings::shared().get(setting::kAccountServiceCaFile));
    request->setTimeout(kTimeout);
    // The request holds the exchange until its answer has been handed on, and lets it go with
    // itself if the client drops the request unanswered.
    engine::RefPtr<WWW> self = engine::RefPtr<WWW>::share(this);
    request->setResponseCallback(
        [self](engine::HttpClient*, engine::HttpResponse* response) { self->onResponse(response); });
    engine::HttpClient::getInstance().send(request.get());
}

void WWW::onResponse(engine::HttpResponse* response)
{
    engine::RefPtr<WWW> keep = engine::RefPtr<WWW>::share(this);
    if (!response) {
        error_ = reason_ = "Response is null";
    } else if (!response->getHttpRequest()) {
        error_ = reason_ = "Request is null";
    } else if (response->isSucceed()) {
        const std::vector<char>& body = *response->getResponseData();
        raw_.assign(body.begin(), body.end());
        // An empty body still leaves this one byte, so the body's length is size() - 1.
        raw_.push_back('\0');
        engine::log("this->buffer_raw.size() = %ld", static_cast<long>(raw_.size()));
    } else {
        std::string header;
        for (const auto& line : response->getResponseHeaders()) header += line;
        const std::string clientError = withoutHost(response->getErrorBuffer(), response->getHttpRequest()->getUrl());
        char code[64];
        std::snprintf(code, sizeof code, "\nResponseCode: %ld", response->getResponseCode());
        reason_ = clientError.empty() ? std::string("Connection is not success") : clientError;
        // A 404 with no client error text gives the reason "Connection is not success" and the
        // error "\nConnection is not success\nResponseCode: 404\nResponseHeader: ...".
        error_ = "\n" + reason_ + code + "\nResponseHeader: " + header;
    }
    // Handed on once: a second answer for the same exchange finds no callback.
    Callback callback = std::move(callback_);
    // A moved-from std::function has no guaranteed state, so the slot is emptied explicitly, and
    // before the call, so that a request started from the callback keeps its own.
    callback_ = nullptr;
    if (callback) callback(this);
}

void WWW::fail(const std::string& reason)
{
    reason_ = error_ = reason;
    Callback callback = std::move(callback_);
    callback_ = nullptr;
    if (callback) callback(this);
}

} // namespace account
