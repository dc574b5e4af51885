// Every line of the server's log is one event: nothing a client sends can end it early.
#include "app/log_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../../support/server_process.h"
#include "../support/http_test_client.h"

namespace {

TEST(LogText, ControlCharactersAndBackslashesBecomeEscapes)
{
    const struct {
        std::string raw;
        std::string logged;
    } cases[] = {
        {"/varn/x.php", "/varn/x.php"},   {"a\nb", "a\\nb"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},    {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x1b[31mred", "\\x1b[31mred"},  {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"}, {"caf\xc3\xa9", "caf\xc3\xa9"}, // UTF-8 stays readable
    };
    for (const auto& one : cases) EXPECT_EQ(server::escapedForLog(one.raw), one.logged) << one.raw;
}

TEST(LogText, AnEncodedNewLineInAPathForgesNoLine)
{
    test_support::ServerProcess server({{}, {"http"}, true});
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    server::test::HttpTestClient client(server.port("http"));
    ASSERT_TRUE(client.get("/varn/x%0A2027-01-01T00:00:00Z%20forged%20line"));
    ASSERT_TRUE(server.stop());
    std::istringstream log(server.log());
    int forged = 0;
    for (std::string line; std::getline(log, line);) forged += line.rfind("2027-01-01T00:00:00Z forged", 0) == 0;
    EXPECT_EQ(forged, 0) << server.log();
}

} // namespace
