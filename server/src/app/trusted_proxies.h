#pragma once
// The addresses whose word on a client's real address is believed: a load balancer's PROXY
// protocol header on the game port, X-Forwarded-For and Forwarded on HTTP. Anyone else could
// name any address and so slip past every per-address limit, so only peers inside one of the
// operator's --trusted-proxy ranges count.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// An IPv4 or IPv6 network in CIDR form ("10.0.0.0/8", "fd00::/8"; a bare address is one host).
// IPv4 addresses seen as IPv6 (::ffff:10.1.2.3) fall in the IPv4 ranges.
class AddressRange {
public:
    static std::optional<AddressRange> parse(std::string_view cidr);
    bool contains(std::string_view address) const;

private:
    std::array<unsigned char, 16> network_{};
    int prefixBits_ = 0;
};

class TrustedProxies {
public:
    TrustedProxies() = default;
    // Nullopt with error naming the first range that cannot be read.
    static std::optional<TrustedProxies> parse(const std::vector<std::string>& ranges, std::string& error);

    bool empty() const { return ranges_.empty(); }
    // address: the peer's address as text ("192.0.2.7", "2001:db8::1"); false for anything else.
    bool trusts(std::string_view address) const;

private:
    std::vector<AddressRange> ranges_;
};

// An address as 16 bytes, IPv4 mapped into IPv6; nullopt when text is no address.
std::optional<std::array<unsigned char, 16>> addressBytes(std::string_view text);

} // namespace server
