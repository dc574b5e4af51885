// Where the server asks the Graph: a given address, Facebook's own or the stand-in.
#include "facebook/graph_address.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(GraphAddress, AGivenAddressWinsOverTheStandIn) {
    EXPECT_EQ(graphBaseUrl("https://graph.example.com", true, "127.0.0.1", 8080), "https://graph.example.com");
}

TEST(GraphAddress, WithoutTheStandInFacebooksOwnGraphIsAsked) {
    EXPECT_EQ(graphBaseUrl("", false, "127.0.0.1", 8080), kFacebookGraphUrl);
}

// Wildcard addresses can be listened on but are no destination, so each becomes the loopback of
// its own family. IPv6 needs brackets to keep its colons apart from the port.
TEST(GraphAddress, TheStandInIsReachedWhereTheWebPortListens) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "http://127.0.0.1:8080/graph"}, {"0.0.0.0", "http://127.0.0.1:8080/graph"},
        {"::1", "http://[::1]:8080/graph"},           {"::", "http://[::1]:8080/graph"},
        {"localhost", "http://localhost:8080/graph"},
    };
    for (const auto& [host, url] : cases) EXPECT_EQ(graphBaseUrl("", true, host, 8080), url) << host;
}

}  // namespace
}  // namespace server
