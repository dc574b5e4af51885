// A Facebook login at the account service, end to end on one machine: the development
// Facebook's device login gives a token, the game's account client logs in with it, registers
// the unknown identity and is let in by Facebook from then on. The server checks every token
// against its own stand-in.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "../support/server_process.h"
#include "core/game_settings.h"
#include "engine/net/http_client.h"
#include "main_thread_pump.h"
#include "services/account_client.h"

namespace {

const std::string kGameId = "00000000-0000-0000-0000-000000000000";

class FacebookAccountOnline : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server_.start(error)) << error;
        engine::HttpClient::install(engine::createCurlHttpClient());
        account::AccountClient::destroyForTests();
        GameSettings::shared().overrideForTests(
            setting::kAccountServiceBaseUrl, "https://127.0.0.1:" + std::to_string(server_.port("account")) + "/api/1/");
        GameSettings::shared().overrideForTests(setting::kAccountServiceCaFile, server_.dataDir() + "/tls/cert.pem");
    }

    void TearDown() override
    {
        engine::HttpClient::install(nullptr);
        account::AccountClient::destroyForTests();
        GameSettings::shared().reload();
        EXPECT_TRUE(server_.stop());
    }

    // One form post to the stand-in; its parsed JSON answer.
    rapidjson::Document postToGraph(const std::string& path, const std::string& form)
    {
        auto request = engine::makeRef<engine::HttpRequest>();
        request->setUrl(server_.httpBaseUrl() + "/graph" + path);
        request->setRequestType(engine::HttpRequest::Type::POST);
        request->setRequestData(form.data(), form.size());
        bool arrived = false;
        std::string body;
        request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
            arrived = true;
            body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        });
        engine::HttpClient::getInstance().send(request.get());
        EXPECT_TRUE(pumpUntil([&] { return arrived; }));
        rapidjson::Document answer;
        answer.Parse(body.c_str());
        return answer;
    }

    // A whole device login as a developer would do it in the browser; the access token.
    std::string facebookTokenFor(const std::string& name)
    {
        auto started = postToGraph("/device/login", "access_token=1234%7Cclient&scope=public_profile");
        const std::string code = started["code"].GetString();
        const std::string userCode = started["user_code"].GetString();
        postToGraph("/device", "user_code=" + userCode + "&name=" + name);
        auto confirmed = postToGraph("/device/login_status", "access_token=1234%7Cclient&code=" + code);
        return confirmed.HasMember("access_token") ? confirmed["access_token"].GetString() : "";
    }

    static account::AccountClient* sdk() { return account::AccountClient::GetInstance(); }

    account::IResult logInWithFacebook(const std::string& token)
    {
        account::IResult outcome;
        bool arrived = false;
        sdk()->onLogin = [&](account::IResult* result) {
            arrived = true;
            outcome = *result;
        };
        sdk()->login(account::SocialPlatforms::FACEBOOK, token, kGameId);
        EXPECT_TRUE(pumpUntil([&] { return arrived; }));
        return outcome;
    }

    test_support::ServerProcess server_{{{"--dev-facebook"}, {"http", "account"}}};
};

TEST_F(FacebookAccountOnline, AnUnknownFacebookPlayerRegistersAndIsLetInByFacebookAfterwards)
{
    const std::string token = facebookTokenFor("Holly");
    ASSERT_FALSE(token.empty());

    const account::IResult unknown = logInWithFacebook(token);
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.error, account::Error::NON_EXISTING_OAUTH);
    ASSERT_TRUE(sdk()->pendingOAuth);

    // The registration connects the pending identity; its handler hears the connection.
    account::IResult connected;
    bool arrived = false;
    sdk()->onRegister = [&](account::IResult* result) {
        arrived = true;
        connected = *result;
    };
    sdk()->registerWith("holly", "mistletoe", kGameId, "", "", account::Gender::OTHER, "");
    ASSERT_TRUE(pumpUntil([&] { return arrived; }));
    ASSERT_TRUE(connected.success) << connected.message;

    sdk()->clearSession();
    sdk()->removePendingOAuth();
    EXPECT_TRUE(logInWithFacebook(token).success);
    EXPECT_TRUE(sdk()->hasSession());
}

TEST_F(FacebookAccountOnline, AForgedTokenIsRefused)
{
    const account::IResult refused = logInWithFacebook("EAADforged");
    EXPECT_FALSE(refused.success);
    EXPECT_NE(refused.error, account::Error::NON_EXISTING_OAUTH);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_FALSE(sdk()->hasSession());
}

} // namespace
