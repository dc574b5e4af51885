/*
 * Builds and parses socket frames. The encode overloads write length, index, body and checksum
 * into one buffer. Decoder::feed appends raw bytes to buffer_, and next cuts frames from it by
 * moving start_ forward. One feed can complete several frames, so a reader calls next until it
 * returns nothing, then checks failed().
 */
#include "net/frame_codec.h"

#include <cstring>

#include "data/data.h"
#include "data/token.h"

namespace base::frame {
namespace {

constexpr size_t kFieldSize = 4;
// Room kept between frames: more than a ping or a login, far less than a file.
constexpr size_t kKeptCapacity = 4096;

void putBigEndian(unsigned char* at, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
}

int32_t getBigEndian(const unsigned char* at)
{
    return static_cast<int32_t>((uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) |
                                uint32_t(at[3]));
}

} // namespace

// A 10-byte body gives n = 14 and 22 bytes in all: length at 0, index at 4, body at 8 and token at
// 18.
std::vector<unsigned char> encode(int32_t index, const unsigned char* body, int bodyLength)
{
    if (bodyLength < 0) bodyLength = 0;
    const int32_t n = bodyLength + int32_t(kFieldSize);
    std::vector<unsigned char> bytes(size_t(n) + 2 * kFieldSize);
    putBigEndian(bytes.data(), n);
    putBigEndian(bytes.data() + kFieldSize, index);
    if (bodyLength > 0) std::memcpy(bytes.data() + 2 * kFieldSize, body, size_t(bodyLength));
    // The checksum covers index and body, so both must already be in place.
    putBigEndian(bytes.data() + kFieldSize + size_t(n),
                 token::checksum(bytes.data() + kFieldSize, n, token::kSocketSeed));
    return bytes;
}

std::vector<unsigned char> encode(int32_t index, const Data& body)
{
    return encode(index, body.getRaw(), body.getLenght());
}

Decoder::Decoder(int32_t maxLength) : maxLength_(maxLength) {}

void Decoder::feed(const unsigned char* bytes, size_t count)
{
    if (failed() || count == 0) return;
    // What was handed out is dropped before the buffer grows, so a long-lived connection keeps
    // only its unfinished frame.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        // Erasing moves the unread tail, so it waits until at least half the buffer is consumed:
        // with 600 of 1000 bytes read, 400 move.
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

std::optional<std::vector<unsigned char>> Decoder::next()
{
    if (failed() || pending() < kFieldSize) return std::nullopt;
    const unsigned char* at = buffer_.data() + start_;
    const int32_t n = getBigEndian(at);
    // Tested before waiting for the rest, so a bad length fails the stream as soon as its four
    // bytes are in.
    if (n < kMinLength || n > maxLength_) {
        refusal_ = "length " + std::to_string(n);
        return std::nullopt;
    }
    const size_t whole = size_t(n) + 2 * kFieldSize;
    if (pending() < whole) return std::nullopt;
    const unsigned char* body = at + kFieldSize;
    if (getBigEndian(body + n) != token::checksum(body, n, token::kSocketSeed)) {
        refusal_ = "bad token";
        return std::nullopt;
    }
    // Copied out first, because body points into buffer_, which may be released just below.
    std::vector<unsigned char> frame(body, body + n);
    start_ += whole;
    if (start_ == buffer_.size()) {
        // clear() would keep the capacity; swapping with an empty vector gives it back.
        if (buffer_.capacity() > kKeptCapacity) std::vector<unsigned char>().swap(buffer_);
        else buffer_.clear();
        start_ = 0;
    }
    return frame;
}

} // namespace base::frame
