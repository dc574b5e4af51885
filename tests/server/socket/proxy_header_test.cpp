// The PROXY protocol header of a load balancer, both versions: the client it names, where the
// client's own bytes begin, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "socket/proxy_header.h"

namespace {

using Bytes = std::vector<unsigned char>;
using State = server::ProxyHeader::State;

// The characters alone, with no terminating zero, so that a header's length is the line's length.
Bytes text(const std::string& line) { return Bytes(line.begin(), line.end()); }

// Builds a version 2 header: the fixed 12-byte signature, version and command, family, length,
// then the addresses. With kIpv4Addresses that makes 16 + 12 = 28 bytes.
Bytes binary(unsigned char command, unsigned char family, const Bytes& addresses)
{
    Bytes header = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
    // The version, 2, sits in the high half and the command in the low: command 1 gives 0x21,
    // command 0 (LOCAL) gives 0x20.
    header.push_back(static_cast<unsigned char>(0x20 | command));
    header.push_back(family);
    // High byte first: 1200 is sent as 0x04 0xB0.
    header.push_back(static_cast<unsigned char>(addresses.size() >> 8));
    header.push_back(static_cast<unsigned char>(addresses.size()));
    header.insert(header.end(), addresses.begin(), addresses.end());
    return header;
}

const Bytes kIpv4Addresses = {192, 0, 2, 7, 10, 0, 0, 1, 0xC7, 0x38, 0x2F, 0x71};

Bytes ipv6Addresses(bool mapped)
{
    // Two addresses of 16 bytes and two ports of 2. Only the source is filled in; the destination
    // and ports stay zero.
    Bytes addresses(36, 0);
    if (mapped) {
        addresses[10] = addresses[11] = 0xFF;
        addresses[12] = 198, addresses[13] = 51, addresses[14] = 100, addresses[15] = 4;
    } else {
        addresses[0] = 0x20, addresses[1] = 0x01, addresses[2] = 0x0d, addresses[3] = 0xb8, addresses[15] = 1;
    }
    return addresses;
}

struct HeaderCase {
    std::string name;
    Bytes bytes;
    State state;
    // What it is compared with depends on the state; for NeedMore it is empty and not looked at.
    std::string address; // or the refusal
};

class ProxyHeaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ProxyHeaderCases, NamesTheClientOrSaysWhyNot)
{
    const auto& given = GetParam();
    Bytes stream = given.bytes;
    // The client's own bytes follow the header and are not part of it.
    stream.push_back(12);
    // Holds for the refused cases too: PUT starts with the same letter as PROXY, so only the full
    // read can turn it down.
    ASSERT_TRUE(server::startsProxyHeader(stream[0]));
    const auto header =
        server::readProxyHeader(stream.data(), given.state == State::NeedMore ? given.bytes.size() : stream.size());
    // A NeedMore case was read without the extra byte, which would otherwise have counted as more
    // of the unfinished header.
    EXPECT_EQ(header.state, given.state);
    if (given.state == State::Done) {
        EXPECT_EQ(header.address, given.address);
        // The extra byte must not be counted, since the length tells where the client's own bytes
        // begin.
        EXPECT_EQ(header.length, given.bytes.size());
    }
    if (given.state == State::Refused) {
        EXPECT_EQ(header.refusal, given.address);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ProxyHeaderCases,
    ::testing::Values(
        HeaderCase{"TextIpv4", text("PROXY TCP4 192.0.2.7 10.0.0.1 51000 12145\r\n"), State::Done, "192.0.2.7"},
        HeaderCase{"TextIpv6", text("PROXY TCP6 2001:db8::1 fd00::1 51000 12145\r\n"), State::Done, "2001:db8::1"},
        HeaderCase{"TextMappedIpv4", text("PROXY TCP6 ::ffff:198.51.100.4 fd00::1 1 2\r\n"), State::Done,
                   "198.51.100.4"},
        HeaderCase{"TextUnknownIsTheBalancerItself", text("PROXY UNKNOWN\r\n"), State::Done, ""},
        HeaderCase{"TextHalfALine", text("PROXY TCP4 192.0.2.7 10.0"), State::NeedMore, ""},
        HeaderCase{"TextWrongFamilyForTheAddress", text("PROXY TCP4 2001:db8::1 10.0.0.1 1 2\r\n"), State::Refused,
                   "malformed PROXY line"},
        HeaderCase{"TextPortOutOfRange", text("PROXY TCP4 192.0.2.7 10.0.0.1 70000 2\r\n"), State::Refused,
                   "malformed PROXY line"},
        HeaderCase{"TextNotProxyAtAll", text("PUT / HTTP/1.1\r\n"), State::Refused, "no PROXY line"},
        HeaderCase{"TextWithoutAnEnd", text("PROXY TCP4 " + std::string(120, '1')), State::Refused,
                   "PROXY line too long"},
        HeaderCase{"BinaryIpv4", binary(1, 0x11, kIpv4Addresses), State::Done, "192.0.2.7"},
        HeaderCase{"BinaryIpv6", binary(1, 0x21, ipv6Addresses(false)), State::Done, "2001:db8::1"},
        HeaderCase{"BinaryMappedIpv4", binary(1, 0x21, ipv6Addresses(true)), State::Done, "198.51.100.4"},
        HeaderCase{"BinaryWithTlvs",
                   binary(1, 0x11,
                          [] {
                              Bytes withTlv = kIpv4Addresses;
                              // One extra field: type 5, length 2, value "id". The header's length
                              // becomes 17, and the reader must skip the five bytes after the
                              // addresses.
                              withTlv.insert(withTlv.end(), {0x05, 0x00, 0x02, 'i', 'd'});
                              return withTlv;
                          }()),
                   State::Done, "192.0.2.7"},
        HeaderCase{"BinaryLocalIsTheBalancerItself", binary(0, 0x11, kIpv4Addresses), State::Done, ""},
        HeaderCase{"BinaryHalfTheAddresses",
                   [] {
                       Bytes half = binary(1, 0x11, kIpv4Addresses);
                       // Leaves 22 of the 28 bytes while the length field still promises 12 bytes
                       // of addresses, so six are missing.
                       half.resize(half.size() - 6);
                       return half;
                   }(),
                   State::NeedMore, ""},
        HeaderCase{"BinaryShortAddresses", binary(1, 0x11, Bytes(4, 1)), State::Refused, "short PROXY addresses"},
        HeaderCase{"BinaryUnixFamily", binary(1, 0x31, Bytes(216, 0)), State::Refused, "PROXY family 3"},
        HeaderCase{"BinaryTooLong", binary(1, 0x11, Bytes(1200, 0)), State::Refused, "PROXY header too long"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// The two kinds of header start with 'P' or 0x0D, which is 13, so one byte is enough to tell a
// game client from a balancer.
TEST(ProxyHeader, TheGamesOpeningByteIsNeverAHeader) { EXPECT_FALSE(server::startsProxyHeader(12)); }

} // namespace
