#include "app/trusted_proxies.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace server {

namespace {

constexpr int kMappedIpv4Offset = 96;

} // namespace

std::optional<std::array<unsigned char, 16>> addressBytes(std::string_view text)
{
    // inet_pton wants a terminated string, and no address is longer than this.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    const std::string terminated(text);
    std::array<unsigned char, 16> bytes{};
    in_addr v4{};
    if (inet_pton(AF_INET, terminated.c_str(), &v4) == 1) {
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(&bytes[12], &v4, 4);
        return bytes;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, terminated.c_str(), &v6) != 1) return std::nullopt;
    std::memcpy(bytes.data(), &v6, 16);
    return bytes;
}

std::optional<AddressRange> AddressRange::parse(std::string_view cidr)
{
    const auto slash = cidr.find('/');
    const auto network = addressBytes(cidr.substr(0, slash));
    if (!network) return std::nullopt;
    const bool ipv4 = cidr.substr(0, slash).find(':') == std::string_view::npos;
    int bits = ipv4 ? 32 : 128;
    if (slash != std::string_view::npos) {
        const std::string_view digits = cidr.substr(slash + 1);
        const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() || bits < 0 ||
            bits > (ipv4 ? 32 : 128))
            return std::nullopt;
    }
    AddressRange range;
    range.prefixBits_ = ipv4 ? bits + kMappedIpv4Offset : bits;
    range.network_ = *network;
    // Host bits set in the network ("10.1.2.3/8") are ignored rather than refused.
    for (int bit = range.prefixBits_; bit < 128; ++bit) range.network_[bit / 8] &= ~(0x80u >> (bit % 8));
    return range;
}

bool AddressRange::contains(std::string_view address) const
{
    const auto bytes = addressBytes(address);
    if (!bytes) return false;
    for (int bit = 0; bit < prefixBits_; ++bit) {
        const unsigned mask = 0x80u >> (bit % 8);
        if (((*bytes)[bit / 8] & mask) != (network_[bit / 8] & mask)) return false;
    }
    return true;
}

std::optional<TrustedProxies> TrustedProxies::parse(const std::vector<std::string>& ranges, std::string& error)
{
    TrustedProxies trusted;
    for (const auto& text : ranges) {
        const auto range = AddressRange::parse(text);
        if (!range) {
            error = "not an address range: " + text;
            return std::nullopt;
        }
        trusted.ranges_.push_back(*range);
    }
    return trusted;
}

bool TrustedProxies::trusts(std::string_view address) const
{
    for (const auto& range : ranges_)
        if (range.contains(address)) return true;
    return false;
}

} // namespace server
