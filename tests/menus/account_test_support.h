/*
 * Runs the campaign's screens against a fake HTTP client and a credential store whose contents a
 * test can read. SetUp installs both as the shared instances and then destroys the account client,
 * so that a client from an earlier test does not carry on. A test acts on a screen or on sdk(),
 * reads what was sent by its index, and answers the same index with answer(). The shared instances
 * own the fakes; http and credentials merely point into them and are good from SetUp until
 * TearDown replaces the fakes.
 */
#pragma once
// The campaign's screens with the account service client on a fake HTTP client and a credential
// store in memory that the test can look into.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../services/account_client_test_support.h"
#include "menus_test_support.h"
#include "services/credential_store.h"

namespace account_support {

class RecordingCredentialStore : public CredentialStore {
public:
    // A missing key gives nullopt, which a caller can tell from a secret saved as empty text.
    std::optional<std::string> load(const std::string& key) override
    {
        auto it = secrets.find(key);
        if (it == secrets.end()) return std::nullopt;
        return it->second;
    }
    bool save(const std::string& key, const std::string& secret) override
    {
        secrets[key] = secret;
        return true;
    }
    void remove(const std::string& key) override { secrets.erase(key); }

    std::map<std::string, std::string> secrets;
};

class AccountTest : public menus_support::MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        GameSettings::shared().overrideForTests(setting::kAccountServiceBaseUrl, account_client_support::kBase);
        GameSettings::shared().overrideForTests(setting::kAccountServiceAppId, account_client_support::kGameId);
        auto fake = std::make_unique<engine::HttpClientFake>();
        // Taken before the move, which leaves the unique_ptr empty.
        http = fake.get();
        engine::HttpClient::install(std::move(fake));
        auto store = std::make_unique<RecordingCredentialStore>();
        credentials = store.get();
        CredentialStore::install(std::move(store));
        account::AccountClient::destroyForTests();
    }
    void TearDown() override
    {
        // Screens first: they empty the client's slots as they go.
        uiLayer()->removeAllChildren();
        MenusTest::TearDown();
        // A fresh fake takes the place of the one http points to, so the pointer is cleared right
        // after.
        engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
        http = nullptr;
        account::AccountClient::destroyForTests();
        CredentialStore::install(nullptr);
        credentials = nullptr;
        GameSettings::shared().reload();
    }

    static account::AccountClient* sdk() { return account::AccountClient::GetInstance(); }
    size_t sentCount() const { return http->sentRequests().size(); }
    std::string urlOf(size_t i) const { return http->sentRequests().at(i)->getUrl(); }
    std::string actionOf(size_t i) const { return urlOf(i).substr(std::string(account_client_support::kBase).size()); }
    account_client_support::Fields fieldsOfRequest(size_t i) const
    {
        const auto& data = http->sentRequests().at(i)->getRequestData();
        return account_client_support::fieldsOf(std::string(data.begin(), data.end()));
    }
    // The first field of that name wins; a missing field and an empty one both read as empty text.
    std::string fieldOf(size_t i, const std::string& name) const
    {
        for (const auto& [key, value] : fieldsOfRequest(i))
            if (key == name) return value;
        return {};
    }
    void answer(size_t i, const std::string& body) { ASSERT_TRUE(http->respond(i, 200, body)); }

    engine::HttpClientFake* http = nullptr;
    RecordingCredentialStore* credentials = nullptr;
};

} // namespace account_support
