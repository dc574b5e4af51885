// get_user_by_fb costs a Graph round trip and may mint a ticket, so one address is capped; the
// cap is lowered here so a handful of calls reach it.
#include <gtest/gtest.h>

#include <string>

#include "../../support/server_process.h"
#include "../support/http_test_client.h"

namespace {

using server::test::HttpTestClient;

server::test::HttpResult facebookLogin(HttpTestClient& client)
{
    return client.post("/varn/get_user_by_fb.php", "fb_token=EAADnotatoken", "application/x-www-form-urlencoded");
}

TEST(FacebookLoginLimit, AnAddressPastItsCapIsToldWhenToComeBack) {
    test_support::ServerProcess server({{"--facebook-logins-per-minute", "2"}, {"http"}});
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    HttpTestClient client(server.port("http"));
    for (int i = 0; i < 2; ++i) {
        const auto allowed = facebookLogin(client);
        ASSERT_TRUE(allowed);
        EXPECT_NE(allowed->status, 429) << i;
    }
    const auto capped = facebookLogin(client);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->status, 429);
    EXPECT_EQ(capped.header("Retry-After"), "30");
    // Only the costly path is capped.
    const auto version = client.get("/varn/version_android.php");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
}

TEST(FacebookLoginLimit, TheDefaultLeavesAPlayersRetriesAlone) {
    test_support::ServerProcess server({{}, {"http"}});
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    HttpTestClient client(server.port("http"));
    for (int i = 0; i < 20; ++i) {
        const auto answer = facebookLogin(client);
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->status, 429) << i;
    }
}

}  // namespace
