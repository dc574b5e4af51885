#pragma once
// The PROXY protocol header a load balancer puts before a client's own bytes, naming the
// client it speaks for: version 1 ("PROXY TCP4 192.0.2.7 10.0.0.1 51000 12145\r\n") and
// version 2 (a binary block behind a fixed 12-byte signature). Only a peer the operator trusts
// may send one; the game's opening byte (12) can never be taken for the start of either.
#include <cstddef>
#include <string>

namespace server {

struct ProxyHeader {
    enum class State { NeedMore, Done, Refused };
    State state = State::NeedMore;
    // With Done: the header's length, and the client's address ("192.0.2.7", "2001:db8::1");
    // empty when the balancer speaks for itself (LOCAL, UNKNOWN: its own health checks).
    std::size_t length = 0;
    std::string address;
    // With Refused: why ("no signature", "unknown family 0x31", …).
    std::string refusal;
};

// The longest header read; HAProxy's own, with its TLVs, stays far below it.
constexpr std::size_t kLongestProxyHeader = 1024;

// True when a stream starting with this byte starts with a PROXY header.
bool startsProxyHeader(unsigned char first);

// Reads the header at the start of the bytes received so far.
ProxyHeader readProxyHeader(const unsigned char* bytes, std::size_t count);

} // namespace server
