// Which peers may name the real client: CIDR ranges of both families, mapped IPv4, and refusals.
#include "app/trusted_proxies.h"

#include <gtest/gtest.h>

namespace {

using server::AddressRange;
using server::TrustedProxies;

TEST(TrustedProxies, RangesHoldExactlyTheirAddresses)
{
    struct Case {
        const char* range;
        const char* address;
        bool inside;
    };
    const Case cases[] = {
        {"10.0.0.0/8", "10.255.1.2", true},      {"10.0.0.0/8", "11.0.0.1", false},
        {"10.0.0.0/8", "::ffff:10.1.2.3", true}, {"192.0.2.7", "192.0.2.7", true},
        {"192.0.2.7", "192.0.2.8", false},       {"192.0.2.0/25", "192.0.2.127", true},
        {"192.0.2.0/25", "192.0.2.128", false},  {"0.0.0.0/0", "203.0.113.9", true},
        {"0.0.0.0/0", "2001:db8::1", false},     {"fd00::/8", "fd12:3456::1", true},
        {"fd00::/8", "fe80::1", false},          {"2001:db8::1/128", "2001:db8::1", true},
        {"10.1.2.3/8", "10.9.9.9", true},        {"10.0.0.0/8", "not an address", false},
        {"::/0", "::ffff:10.0.0.1", true},       {"10.0.0.0/8", "", false},
    };
    for (const auto& c : cases) {
        const auto range = AddressRange::parse(c.range);
        ASSERT_TRUE(range) << c.range;
        EXPECT_EQ(range->contains(c.address), c.inside) << c.range << " " << c.address;
    }
}

TEST(TrustedProxies, UnreadableRangesAreRefusedByName)
{
    // 33 and 129 are one past the longest prefix of their families.
    for (const char* bad : {"", "10.0.0.0/", "10.0.0.0/33", "fd00::/129", "10.0.0.0/-1", "10.0.0/8", "host/8",
                            "10.0.0.0/8x", "10.0.0.0/ 8"}) {
        std::string error;
        // A good entry comes first, so this also shows that one bad entry refuses the whole list
        // and that the error quotes the bad one.
        EXPECT_FALSE(TrustedProxies::parse({"127.0.0.1", bad}, error)) << bad;
        EXPECT_EQ(error, std::string("not an address range: ") + bad);
    }
}

TEST(TrustedProxies, NobodyIsTrustedUnlessNamed)
{
    std::string error;
    const auto none = TrustedProxies::parse({}, error);
    ASSERT_TRUE(none);
    // An empty list parses to an empty set, which is a different result from a failed parse.
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(none->trusts("127.0.0.1"));
    const auto some = TrustedProxies::parse({"127.0.0.1", "fd00::/8"}, error);
    ASSERT_TRUE(some) << error;
    EXPECT_TRUE(some->trusts("127.0.0.1"));
    EXPECT_TRUE(some->trusts("fd00::5"));
    EXPECT_FALSE(some->trusts("127.0.0.2"));
}

} // namespace
