/*
 * Reads a PROXY header from whatever bytes have arrived and keeps nothing between calls: the
 * caller passes the stream from its start again, with more bytes, while the state is NeedMore. The
 * first byte picks the binary or the text reader. Both compare the part of the opening they
 * already have, so a wrong start is refused without waiting for the rest. With Done, length says
 * where the client's own bytes begin.
 */
#include "socket/proxy_header.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace server {
namespace {

constexpr unsigned char kSignature[12] = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::string_view kTextStart = "PROXY ";
// "PROXY TCP6 " and two full IPv6 addresses, two ports and the line end.
constexpr std::size_t kLongestTextHeader = 107;

ProxyHeader refused(std::string why)
{
    ProxyHeader header;
    header.state = ProxyHeader::State::Refused;
    header.refusal = std::move(why);
    return header;
}

ProxyHeader done(std::size_t length, std::string address)
{
    ProxyHeader header;
    header.state = ProxyHeader::State::Done;
    header.length = length;
    header.address = std::move(address);
    return header;
}

// The address as the server writes every other: an IPv4 client seen through IPv6 is IPv4.
std::string plain(const boost::asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

bool isPort(std::string_view text)
{
    // Five digits at most keep stoi in range: "99999" still converts and then fails the comparison
    // with 65535.
    if (text.empty() || text.size() > 5) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return std::stoi(std::string(text)) <= 65535;
}

ProxyHeader readText(const unsigned char* bytes, std::size_t count)
{
    // The cut at 107 bytes keeps a line end further on, in the client's own data, from being taken
    // for the header's.
    const std::string_view seen(reinterpret_cast<const char*>(bytes), std::min(count, kLongestTextHeader));
    // With only "PRO" received, just those three bytes are compared, and the reader goes on to ask
    // for more.
    if (seen.compare(0, std::min(seen.size(), kTextStart.size()), kTextStart.substr(0, seen.size())) != 0)
        return refused("no PROXY line");
    const std::size_t end = seen.find("\r\n");
    if (end == std::string_view::npos) {
        if (count >= kLongestTextHeader) return refused("PROXY line too long");
        return ProxyHeader{};
    }
    std::vector<std::string_view> fields;
    // Splits at single spaces up to the line end. A doubled or trailing space gives an empty
    // field, so the count or a later check refuses the line.
    for (std::size_t at = kTextStart.size(); at <= end;) {
        const std::size_t space = std::min(seen.find(' ', at), end);
        fields.push_back(seen.substr(at, space - at));
        at = space + 1;
    }
    // Whatever follows UNKNOWN on the line is skipped unread.
    if (!fields.empty() && fields[0] == "UNKNOWN") return done(end + 2, "");
    if (fields.size() != 5 || (fields[0] != "TCP4" && fields[0] != "TCP6")) return refused("malformed PROXY line");
    boost::system::error_code error;
    const auto source = boost::asio::ip::make_address(std::string(fields[1]), error);
    // The address must be of the family the line names: "TCP4 ::1" is refused.
    if (error || source.is_v4() != (fields[0] == "TCP4")) return refused("malformed PROXY line");
    boost::asio::ip::make_address(std::string(fields[2]), error);
    if (error || !isPort(fields[3]) || !isPort(fields[4])) return refused("malformed PROXY line");
    return done(end + 2, plain(source));
}

ProxyHeader readBinary(const unsigned char* bytes, std::size_t count)
{
    const std::size_t compared = std::min(count, sizeof kSignature);
    if (std::memcmp(bytes, kSignature, compared) != 0) return refused("no PROXY signature");
    constexpr std::size_t kFixed = 16;
    // The signature's 12 bytes, version and command, family and a two-byte length make 16; before
    // that the fields cannot be read.
    if (count < kFixed) return ProxyHeader{};
    const unsigned char versionAndCommand = bytes[12];
    const unsigned char family = bytes[13];
    // High byte first: 0x00 0x0C is 12, which makes a header of 28 bytes in all.
    const std::size_t length = (std::size_t(bytes[14]) << 8) | bytes[15];
    if ((versionAndCommand >> 4) != 2) return refused("PROXY version " + std::to_string(versionAndCommand >> 4));
    const int command = versionAndCommand & 0x0F;
    if (command > 1) return refused("PROXY command " + std::to_string(command));
    // Checked before waiting for the rest, so a large claimed length is refused at once and not
    // buffered.
    if (kFixed + length > kLongestProxyHeader) return refused("PROXY header too long");
    if (count < kFixed + length) return ProxyHeader{};
    const unsigned char* addresses = bytes + kFixed;
    // LOCAL: the balancer's own connection, whatever addresses it carries.
    if (command == 0) return done(kFixed + length, "");
    // Only the high four bits, the address family, matter here: 0x11 and 0x12 both read as IPv4.
    switch (family >> 4) {
    case 0x1: { // IPv4: source, destination, their ports
        // Two addresses of 4 bytes and two ports of 2 make 12. A larger length is fine: what
        // follows the ports is skipped as part of the header.
        if (length < 12) return refused("short PROXY addresses");
        boost::asio::ip::address_v4::bytes_type source;
        std::copy(addresses, addresses + 4, source.begin());
        return done(kFixed + length, boost::asio::ip::address_v4(source).to_string());
    }
    case 0x2: { // IPv6
        if (length < 36) return refused("short PROXY addresses");
        boost::asio::ip::address_v6::bytes_type source;
        std::copy(addresses, addresses + 16, source.begin());
        return done(kFixed + length, plain(boost::asio::ip::address_v6(source)));
    }
    case 0x0: // unspecified: the balancer knows no client address
        return done(kFixed + length, "");
    default:
        return refused("PROXY family " + std::to_string(family >> 4));
    }
}

} // namespace

bool startsProxyHeader(unsigned char first) { return first == kSignature[0] || first == kTextStart[0]; }

ProxyHeader readProxyHeader(const unsigned char* bytes, std::size_t count)
{
    if (count == 0) return ProxyHeader{};
    return bytes[0] == kSignature[0] ? readBinary(bytes, count) : readText(bytes, count);
}

} // namespace server
