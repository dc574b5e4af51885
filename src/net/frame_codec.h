#pragma once
// The frames of the game server's socket, in both directions:
//     length n (4) | index (4) | command (4) | payload (n - 8) | token (4)
// all big-endian, the token being the checksum with the socket seed over the n bytes after the
// length. The game's client and the server both frame and unframe through this one codec, so
// they cannot drift apart. It does no I/O: bytes in, frames out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace base {

class Data;

namespace frame {

// Index and command: a shorter frame cannot name a command.
constexpr int32_t kMinLength = 4;
// A length beyond this is not a frame of ours: nothing the game sends comes near it, and it
// keeps a hostile length from making anyone allocate without bound.
constexpr int32_t kMaxLength = 16 * 1024 * 1024;

// The whole frame for a body (command number and payload, as a Message holds it) sent with index.
std::vector<unsigned char> encode(int32_t index, const unsigned char* body, int bodyLength);
std::vector<unsigned char> encode(int32_t index, const Data& body);

// Takes bytes as they arrive, in pieces of any size, and gives back whole frames in order.
// The first invalid frame (a length below kMinLength or above the cap, or a wrong token) stops
// it for good: a stream that lost its framing cannot be trusted past that point.
class Decoder {
public:
    explicit Decoder(int32_t maxLength = kMaxLength);

    // The cap for frames not yet begun; a server lets a client send more once it knows who it is.
    void setMaxLength(int32_t maxLength) { maxLength_ = maxLength; }

    void feed(const unsigned char* bytes, size_t count);
    // The n bytes of the next whole frame (index, command, payload), or nothing until more
    // bytes arrive or once the stream failed.
    std::optional<std::vector<unsigned char>> next();

    bool failed() const { return !refusal_.empty(); }
    // Why the stream failed ("length 3", "bad token"); empty while it is good.
    const std::string& refusal() const { return refusal_; }
    // Bytes received but not yet handed out as a frame.
    size_t pending() const { return buffer_.size() - start_; }
    // The memory the decoder holds: after a large frame it lets go, so an idle stream costs
    // little whatever came before.
    size_t held() const { return buffer_.capacity(); }

private:
    int32_t maxLength_;
    // Grows with the bytes that actually arrive, never with what a length field announces.
    std::vector<unsigned char> buffer_;
    size_t start_ = 0;
    std::string refusal_;
};

} // namespace frame
} // namespace base
