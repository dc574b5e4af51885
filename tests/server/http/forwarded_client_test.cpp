// Reading the client out of a chain of proxies: only trusted hops are skipped.
#include "http/forwarded_client.h"

#include <gtest/gtest.h>

#include "http/path_shape.h"

namespace server {
namespace {

TEST(ForwardedClient, TheRightmostUntrustedHopIsTheClient)
{
    std::string error;
    const auto trusted = *TrustedProxies::parse({"10.0.0.0/8", "fd00::/8"}, error);
    const struct {
        const char* name;
        std::string peer;
        std::vector<std::string> forwardedFor;
        std::vector<std::string> forwarded;
        const char* client;
    } cases[] = {
        {"untrusted peer", "192.0.2.1", {"203.0.113.5"}, {}, "192.0.2.1"},
        {"one proxy", "10.0.0.2", {"203.0.113.5"}, {}, "203.0.113.5"},
        {"a forged left part", "10.0.0.2", {"1.2.3.4, 203.0.113.5"}, {}, "203.0.113.5"},
        {"two proxies", "10.0.0.2", {"203.0.113.5, 10.0.0.9"}, {}, "203.0.113.5"},
        {"two header lines", "10.0.0.2", {"203.0.113.5", "10.0.0.9"}, {}, "203.0.113.5"},
        {"with a port", "10.0.0.2", {"203.0.113.5:4711"}, {}, "203.0.113.5"},
        {"all trusted", "10.0.0.2", {"10.1.1.1"}, {}, "10.1.1.1"},
        {"garbage", "10.0.0.2", {"not-an-address"}, {}, "10.0.0.2"},
        {"forwarded wins", "10.0.0.2", {"198.51.100.1"}, {"for=203.0.113.5;proto=https"}, "203.0.113.5"},
        {"forwarded v6", "fd00::1", {}, {"for=\"[2001:db8::1]:80\", for=10.0.0.3"}, "2001:db8::1"},
        {"forwarded unknown", "10.0.0.2", {}, {"for=unknown"}, "10.0.0.2"},
        {"nothing", "10.0.0.2", {}, {}, "10.0.0.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forwardedClient(c.peer, c.forwardedFor, c.forwarded, trusted), c.client) << c.name;
}

TEST(PathShape, ServedPathsLoseTheirIdsAndUnknownOnesTheirText)
{
    EXPECT_EQ(servedPathShape("/varn/get_user_data.php"), "/varn/get_user_data.php");
    EXPECT_EQ(servedPathShape("/api/1/account/register"), "/api/1/account/register");
    EXPECT_EQ(servedPathShape("/graph/1000000000000001/picture"), "/graph/<id>/picture");
    EXPECT_EQ(servedPathShape("/graph/x%0Aforged"), "/graph/<id>");
    EXPECT_EQ(servedPathShape("/"), "/");
    EXPECT_EQ(unknownPathShape("/x%0A2027-01-01T00:00:00Z forged"), "<unknown path of 32 bytes>");
}

} // namespace
} // namespace server
