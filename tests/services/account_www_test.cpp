// The account service's HTTPS exchange: failures, bodies, the CA file and dropped exchanges.
#include "services/account_www.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "account_client_test_support.h"

namespace {

// Sends the account service's form posts through a fake HTTP client and checks what the callback
// is given. start() posts one small form, and its callback copies the error and the raw body into
// the fixture, so that a test can compare them after the exchange is over. The tests answer, fail
// or drop the request through the fake, and the call counter shows whether the callback ran. The
// last test sends nothing and checks only how the form encodes its fields.
class AccountWwwTest : public account_client_support::AccountTest {
protected:
    // Starts one exchange and keeps what its callback saw.
    void start()
    {
        account::WWWForm form;
        form.addField("a", "1");
        account::WWW::CREATE("https://service.test/x", form, [this](account::WWW* www) {
            ++calls;
            error = www->getError();
            raw = www->getRaw();
        });
    }

    int calls = 0;
    std::string error;
    std::vector<char> raw;
};

TEST_F(AccountWwwTest, AFailedExchangeSaysWhyWithTheStatusAndTheHeader)
{
    // Each expected text has the same three parts: the reason, the response code and the response
    // header. Without an answer the code is 0 and the header stays empty.
    const struct {
        const char* what;
        std::function<void(engine::HttpClientFake*)> fail;
        const char* error;
    } cases[] = {
        {"refused with a status", [](engine::HttpClientFake* h) { h->respond(0, 503, "busy", {"HTTP/1.1 503 Busy"}); },
         "\nHTTP status 503\nResponseCode: 503\nResponseHeader: HTTP/1.1 503 Busy"},
        {"no answer, with the client's reason",
         [](engine::HttpClientFake* h) { h->respondFail(0, "Connection refused"); },
         "\nConnection refused\nResponseCode: 0\nResponseHeader: "},
        {"no answer, no reason", [](engine::HttpClientFake* h) { h->respondFail(0, ""); },
         "\nConnection is not success\nResponseCode: 0\nResponseHeader: "},
        // The service's address stays out of what the player and the log are told.
        {"no answer, the client naming the host",
         [](engine::HttpClientFake* h) {
             h->respondFail(0, "Failed to connect to service.test port 443 after 3 ms: Couldn't connect to server");
         },
         "\nFailed to connect to the account service port 443 after 3 ms: Couldn't connect to server\nResponseCode: "
         "0\nResponseHeader: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake per case makes index 0 in the fail functions mean the request of this case.
        // The pointer has to be fetched again, as it still points to the fake just replaced.
        engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
        http = static_cast<engine::HttpClientFake*>(&engine::HttpClient::getInstance());
        calls = 0;
        start();
        c.fail(http);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(raw.empty());
    }
}

TEST_F(AccountWwwTest, ASucceededExchangeKeepsTheBodyWithAZeroByteAndLogsOnlyItsSize)
{
    start();
    ASSERT_EQ(sentCount(), 1u);
    EXPECT_EQ(bodyOf(0), "a=1");
    answer(0, "{\"k\":\"body-text\"}");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, "");
    // The body has 17 characters; the zero byte added at the end makes the 18 that the log line
    // reports.
    EXPECT_EQ(std::string(raw.begin(), raw.end()), std::string("{\"k\":\"body-text\"}") + '\0');
    EXPECT_TRUE(loggedContaining("this->buffer_raw.size() = 18"));
    EXPECT_FALSE(loggedContaining("body-text"));
}

TEST_F(AccountWwwTest, TheServiceIsTrustedThroughTheCaFileSettingWhenOneIsNamed)
{
    start();
    EXPECT_EQ(http->sentRequests().at(0)->getTimeout(), account::WWW::kTimeout);
    EXPECT_EQ(http->sentRequests().at(0)->getCaFile(), "");
    GameSettings::shared().overrideForTests(setting::kAccountServiceCaFile, "/srv/norrik/tls/cert.pem");
    start();
    // Both requests went through the same client, so the setting is read for each exchange and not
    // once at the start.
    EXPECT_EQ(http->sentRequests().at(1)->getCaFile(), "/srv/norrik/tls/cert.pem");
}

TEST_F(AccountWwwTest, AnExchangeThatTheClientDropsUnansweredCallsNothing)
{
    start();
    engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
    http = static_cast<engine::HttpClientFake*>(&engine::HttpClient::getInstance());
    EXPECT_EQ(calls, 0);
}

TEST_F(AccountWwwTest, FormFieldsAreJoinedAndCountedAndEmptyOptionalOnesLeftOut)
{
    account::WWWForm form;
    form.addFieldIfValid("email", "");
    EXPECT_EQ(form.getFieldCount(), 0);
    form.addFieldLowerCase("user name", "ABC xyz");
    form.addFieldIfValid("email", "a.b-c_d*e~f");
    // Unlike addFieldIfValid, addField keeps an empty value, which ends up as "empty=" and counts
    // as the third field.
    form.addField("empty", "");
    EXPECT_EQ(form.getFieldCount(), 3);
    EXPECT_EQ(form.getBody(), "user+name=abc+xyz&email=a.b-c_d*e%7Ef&empty=");
}

} // namespace
