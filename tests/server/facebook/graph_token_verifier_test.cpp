// Checking Facebook tokens against the Graph: owners, refusals and what is never sent.
#include "facebook/graph_token_verifier.h"

#include <gtest/gtest.h>

#include <atomic>

#include "../support/http_test_client.h"
#include "../support/loopback_http_server.h"
#include "facebook/dev_facebook.h"
#include "game/form_fields.h"

namespace server {
namespace {

constexpr const char* kOurApp = "4242";

// One address and whether a verifier may use it. The name becomes part of the test's name, where
// GoogleTest allows just letters, digits and underscores.
struct AddressCase {
    const char* name;
    const char* url;
    bool usable;
};

class GraphAddressTest : public ::testing::TestWithParam<AddressCase> {};

// Building the verifier never connects; only the address is judged.
TEST_P(GraphAddressTest, PlainHttpOnlyOnLoopback) {
    GraphTokenVerifier verifier(GetParam().url, kOurApp);
    EXPECT_EQ(verifier.addressError().empty(), GetParam().usable) << verifier.addressError();
    // A verifier with a refused address stays usable as an object, but each check fails with the
    // same message. Usable addresses skip this step, because verify would then try to connect to
    // them.
    if (!GetParam().usable) {
        std::string error;
        EXPECT_FALSE(verifier.verify("EAADtoken", error));
        EXPECT_EQ(error, verifier.addressError());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, GraphAddressTest,
    ::testing::Values(AddressCase{"HttpsAnywhere", "https://graph.example.com", true},
                      AddressCase{"HttpsWithPathAndSlash", "https://graph.example.com/v2.6/", true},
                      AddressCase{"HttpLoopbackV4", "http://127.0.0.1:8080/graph", true},
                      AddressCase{"HttpLoopbackV4Range", "http://127.3.2.1/graph", true},
                      AddressCase{"HttpLocalhost", "http://localhost:8080/graph", true},
                      AddressCase{"HttpLoopbackV6", "http://[::1]:8080/graph", true},
                      AddressCase{"HttpElsewhere", "http://graph.example.com", false},
                      AddressCase{"HttpPrivateNetwork", "http://10.0.0.1/graph", false},
                      AddressCase{"HttpLookalikeHost", "http://127.0.0.1.example.com/graph", false},
                      AddressCase{"OtherScheme", "ftp://127.0.0.1/graph", false},
                      AddressCase{"NoScheme", "127.0.0.1:8080/graph", false},
                      AddressCase{"NoHost", "https:///graph", false},
                      AddressCase{"WithQuery", "http://127.0.0.1/graph?x=1", false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The verifier against the development stand-in on a loopback port.
class GraphTokenVerifierTest : public ::testing::Test {
protected:
    GraphTokenVerifierTest()
            : running_([this](HttpServer& http) {
                  http.route("/graph/", [this](const HttpRequest& request) {
                      ++requests_;
                      return facebook_.answer(request, "/graph");
                  });
              })
    {}

    // Runs the whole device login over HTTP: start, confirm under the given name, then poll. It
    // needs no waiting, since the first poll may come at once.
    std::string logIn(const std::string& name) {
        test::HttpTestClient client(running_.port());
        const test::Params app{{"access_token", "1|2"}};
        auto started = client.post("/graph/device/login", app);
        std::string body = started->body;
        auto field = [](const std::string& json, const std::string& key) {
            // Skips the key and the four characters around it: for "code" the match is 8 long, 4
            // letters plus three quotes and a colon. The leading quote keeps "code" from matching
            // inside "user_code". The key must be present and the JSON written without spaces.
            const auto at = json.find("\"" + key + "\":\"") + key.size() + 4;
            return json.substr(at, json.find('"', at) - at);
        };
        client.post("/graph/device", test::Params{{"user_code", field(body, "user_code")}, {"name", name}});
        auto token = client.post("/graph/device/login_status",
                                 test::Params{{"access_token", "1|2"}, {"code", field(body, "code")}});
        return field(token->body, "access_token");
    }

    DevFacebook facebook_{kOurApp};
    // Atomic because a server's handler may count on a different thread from the one the test
    // reads it on.
    std::atomic<int> requests_{0};
    test::LoopbackHttpServer running_;
};

TEST_F(GraphTokenVerifierTest, ATokenOfTheStandInNamesItsOwner) {
    const std::string token = logIn("Holly");
    // The address ends in a slash here and has none in the other tests; both must lead to the same
    // Graph paths.
    GraphTokenVerifier verifier(running_.origin() + "/graph/", kOurApp);
    std::string error;
    const auto identity = verifier.verify(token, error);
    ASSERT_TRUE(identity) << error;
    EXPECT_EQ(identity->id, DevFacebook::idForName("Holly"));
    EXPECT_EQ(identity->name, "Holly");
}

TEST_F(GraphTokenVerifierTest, ARefusedTokenSaysWhyWithoutQuotingIt) {
    GraphTokenVerifier verifier(running_.origin() + "/graph", kOurApp);
    std::string error;
    EXPECT_FALSE(verifier.verify("EAADforgedtoken", error));
    // The Graph's error code is kept in the message so that an operator can tell the reason, but
    // the token itself must stay out of it.
    EXPECT_NE(error.find("190"), std::string::npos) << error;
    EXPECT_EQ(error.find("EAADforgedtoken"), std::string::npos) << error;
}

TEST_F(GraphTokenVerifierTest, TextThatIsNoTokenIsNotSent)
{
    // The address is usable and the server is running, so these refusals come from the look of the
    // token alone: empty, with a space, with a line break, or 5000 characters long.
    GraphTokenVerifier verifier(running_.origin() + "/graph", kOurApp);
    for (const std::string& token :
         {std::string(), std::string("two words"), std::string("line\nbreak"), std::string(5000, 'a')}) {
        std::string error;
        EXPECT_FALSE(verifier.verify(token, error));
        EXPECT_EQ(error, "the Facebook token is malformed");
    }
    // The count stays at zero over all four tokens, which shows that the refusal comes before any
    // request.
    EXPECT_EQ(requests_, 0);
}

TEST_F(GraphTokenVerifierTest, AnAnswerWithoutAUsableIdIsRefused) {
    test::LoopbackHttpServer running([](HttpServer& fake) {
        fake.route("/graph/me", [](const HttpRequest& request) {
            // The token picks the faulty answer, so one fake server serves all the cases. An id
            // counts only as a string of digits: "12ab" is refused, and so is 12 given as a JSON
            // number. A token not listed here gets a page that is no JSON.
            const std::string token = parseFormFields(request.query)["access_token"];
            if (token == "no-id") return HttpAnswer::text(200, R"({"name":"Holly"})", "application/json");
            if (token == "text-id") return HttpAnswer::text(200, R"({"id":"12ab","name":"Holly"})", "application/json");
            if (token == "number-id") return HttpAnswer::text(200, R"({"id":12,"name":"Holly"})", "application/json");
            return HttpAnswer::text(200, "<html>", "text/html");
        });
    });
    GraphTokenVerifier verifier(running.origin() + "/graph", kOurApp);
    for (const char* token : {"no-id", "text-id", "number-id", "not-json"}) {
        std::string error;
        EXPECT_FALSE(verifier.verify(token, error)) << token;
        EXPECT_FALSE(error.empty()) << token;
    }
}

// A player's own token, but one Graph says another app got: as if another game passed on the
// tokens its players gave it.
struct AppCase {
    const char* name;
    // The body that /graph/app answers, sent as it stands.
    const char* appAnswer;
    bool accepted;
};

class GraphTokenAppTest : public ::testing::TestWithParam<AppCase> {};

TEST_P(GraphTokenAppTest, OnlyATokenOfOurAppLogsIn)
{
    // Declared before the server, whose handlers hold a reference to it, so it outlives them.
    const std::string appAnswer = GetParam().appAnswer;
    test::LoopbackHttpServer running([&appAnswer](HttpServer& fake) {
        fake.route("/graph/me", [](const HttpRequest&) {
            return HttpAnswer::text(200, R"({"id":"1000000000000001","name":"Holly"})", "application/json");
        });
        fake.route("/graph/app",
                   [&appAnswer](const HttpRequest&) { return HttpAnswer::text(200, appAnswer, "application/json"); });
    });
    GraphTokenVerifier verifier(running.origin() + "/graph", kOurApp);
    std::string error;
    // /graph/me names a proper owner in each row, so the answer about the app alone decides
    // whether the login is accepted.
    const auto identity = verifier.verify("EAADtoken", error);
    EXPECT_EQ(identity.has_value(), GetParam().accepted) << error;
    if (!GetParam().accepted) {
        EXPECT_EQ(error, "the Facebook token was issued to another app");
    }
}

// The id must be the whole string: 42424 begins with 4242 and is still another app. A matching id
// given as a number, a missing id and an array are all refused too, with the same message.
INSTANTIATE_TEST_SUITE_P(
    Apps, GraphTokenAppTest,
    ::testing::Values(AppCase{"OurApp", R"({"id":"4242","name":"Norrik"})", true},
                      AppCase{"AnotherApp", R"({"id":"9999","name":"Other"})", false},
                      AppCase{"OurIdAsPrefix", R"({"id":"42424","name":"Other"})", false},
                      AppCase{"NumberId", R"({"id":4242})", false},
                      AppCase{"NoId", R"({"name":"Norrik"})", false},
                      AppCase{"NotAnObject", R"(["4242"])", false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(GraphTokenVerifierTest, AStandInTokenIsRefusedWhereAnotherAppIsConfigured) {
    const std::string token = logIn("Holly");
    // Both verifiers ask the same server about the same token; they differ just in the app id they
    // were given.
    GraphTokenVerifier ours(running_.origin() + "/graph", kOurApp);
    GraphTokenVerifier theirs(running_.origin() + "/graph", "5151");
    std::string error;
    EXPECT_TRUE(ours.verify(token, error)) << error;
    EXPECT_FALSE(theirs.verify(token, error));
    EXPECT_EQ(error, "the Facebook token was issued to another app");
}

TEST(GraphTokenVerifierUnreachableTest, AClosedPortIsReportedAsUnreachable) {
    int closedPort = 0;
    {
        // The server lives in a block of its own, so it is gone before the verifier is built and
        // its port number leads to nobody.
        test::LoopbackHttpServer running([](HttpServer&) {});
        closedPort = running.port();
    }
    GraphTokenVerifier verifier("http://127.0.0.1:" + std::to_string(closedPort) + "/graph", kOurApp);
    std::string error;
    EXPECT_FALSE(verifier.verify("EAADtoken", error));
    EXPECT_NE(error.find("could not be reached"), std::string::npos) << error;
}

}  // namespace
}  // namespace server
