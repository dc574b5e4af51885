/*
 * Gives each test a new AccountClient over a fake HTTP client and lets it inspect requests by
 * index, answer them and search the log. SetUp installs the fake and drops any earlier client, so
 * the instance that sdk() returns starts clean. Requests are numbered in sending order from 0, and
 * the same index serves for reading and answering them.
 */
#pragma once
// The account service client on a fake HTTP client, with the service's base URL and the game's id
// set for the test, quiet logs that the test can read, and the form bodies taken apart again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_settings.h"
#include "engine/log.h"
#include "engine/testing/http_client_fake.h"
#include "services/account_client.h"

namespace account_client_support {

inline constexpr const char* kBase = "https://accounts.example.test/api/1/";
inline constexpr const char* kGameId = "0b5ad7c2-5f0e-4a0b-9d7e-3c1f2a4b6e8d";

using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string formDecode(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            plain += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            // Takes the two hex digits after the percent sign: %2B gives 43, a plus. A sequence
            // cut short by the end of the text is kept as it is, and one without hex digits makes
            // stoi throw.
            plain += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The fields of a form body in their order, decoded.
inline Fields fieldsOf(const std::string& body)
{
    Fields fields;
    size_t start = 0;
    // An empty body has no fields, but a trailing & counts as one empty field: for "a=1&" start
    // becomes 4, equal to the size, and the loop runs once more.
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string field = body.substr(start, end - start);
        // Split first and decode afterwards, so an escaped & or = stays inside its value.
        const size_t eq = field.find('=');
        fields.emplace_back(formDecode(field.substr(0, eq)),
                            eq == std::string::npos ? "" : formDecode(field.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        GameSettings::shared().overrideForTests(setting::kAccountServiceBaseUrl, kBase);
        GameSettings::shared().overrideForTests(setting::kAccountServiceAppId, kGameId);
        auto fake = std::make_unique<engine::HttpClientFake>();
        // Taken before ownership moves away; valid until another client is installed.
        http = fake.get();
        engine::HttpClient::install(std::move(fake));
        account::AccountClient::destroyForTests();
    }
    void TearDown() override
    {
        // Unanswered requests hold callbacks into the client: they go before it does.
        engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
        http = nullptr;
        account::AccountClient::destroyForTests();
        GameSettings::shared().reload();
        // The sink captures this fixture, so it must not outlive it.
        engine::setLogSink(nullptr);
    }

    static account::AccountClient* sdk() { return account::AccountClient::GetInstance(); }
    size_t sentCount() const { return http->sentRequests().size(); }
    std::string urlOf(size_t i) const { return http->sentRequests().at(i)->getUrl(); }
    std::string bodyOf(size_t i) const
    {
        const auto& data = http->sentRequests().at(i)->getRequestData();
        return std::string(data.begin(), data.end());
    }
    Fields fieldsOfRequest(size_t i) const { return fieldsOf(bodyOf(i)); }
    // The assertion leaves just this helper when it fails; the test itself runs on.
    void answer(size_t i, const std::string& body) { ASSERT_TRUE(http->respond(i, 200, body)); }
    bool loggedContaining(const std::string& part) const
    {
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    engine::HttpClientFake* http = nullptr;
    std::vector<std::string> logLines;
};

} // namespace account_client_support
