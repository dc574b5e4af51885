// The frame codec both ends of the game server's socket use: what it writes it reads back,
// in whatever pieces the bytes arrive, and it stops at the first frame that cannot be ours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/token.h"
#include "net/frame_codec.h"
#include "net/message.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a message body as the codec takes it, without index, length or token. The bytes are
// copied out because the message, which owns them, ends with this function.
Bytes bodyOf(int32_t command, const std::string& text)
{
    base::Message message(command);
    message.getData()->writeUTF(text);
    const base::Data& body = *message.getData();
    return Bytes(body.getRaw(), body.getRaw() + body.getLenght());
}

// The value is made unsigned before shifting, so negative numbers split cleanly: -1 gives FF FF FF
// FF, and 1025 gives 00 00 04 01.
Bytes bigEndian(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Pins the layout byte for byte. The length 8 counts the index and the command, four bytes each,
// but neither itself nor the token, so the whole frame is 16 bytes. The token is taken over those
// same eight bytes.
TEST(FrameCodec, APingWithIndexSevenIsLengthIndexCommandAndTokenOverTheMiddle)
{
    const Bytes body = bigEndian(2);
    const Bytes frame = base::frame::encode(7, body.data(), int(body.size()));
    const Bytes middle = concat({bigEndian(7), bigEndian(2)});
    const int32_t token = base::token::checksum(middle.data(), int(middle.size()), 0);
    EXPECT_EQ(frame, concat({bigEndian(8), middle, bigEndian(token)}));
}

TEST(FrameCodec, FramesFedOneByteAtATimeComeOutWholeAndInOrder)
{
    const Bytes first = bodyOf(13, "ann");
    const Bytes second = bodyOf(22, "varnuser/ann");
    const Bytes stream = concat({base::frame::encode(0, first.data(), int(first.size())),
                                 base::frame::encode(1, second.data(), int(second.size()))});
    base::frame::Decoder decoder;
    std::vector<Bytes> frames;
    for (unsigned char byte : stream) {
        // Asking after every byte shows that next() stays empty until the last token byte is in.
        // What it then returns starts with the index; the length and token are already stripped.
        decoder.feed(&byte, 1);
        while (auto frame = decoder.next()) frames.push_back(*frame);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], concat({bigEndian(0), first}));
    EXPECT_EQ(frames[1], concat({bigEndian(1), second}));
    EXPECT_EQ(decoder.pending(), 0u);
    EXPECT_FALSE(decoder.failed());
}

TEST(FrameCodec, AHalfFrameWaitsForTheRest)
{
    const Bytes body = bodyOf(16, "http://x/varn/version_android.php");
    const Bytes frame = base::frame::encode(3, body.data(), int(body.size()));
    base::frame::Decoder decoder;
    decoder.feed(frame.data(), frame.size() - 1);
    // An empty result can mean "not yet" or "refused", and only failed() tells them apart. Here
    // one byte is missing, so the decoder must still be willing to go on.
    EXPECT_FALSE(decoder.next());
    EXPECT_FALSE(decoder.failed());
    decoder.feed(&frame.back(), 1);
    EXPECT_TRUE(decoder.next());
}

// Four is the smallest length accepted, just the index with no command behind it. The frame is put
// together by hand, so encode() has no part in the result.
TEST(FrameCodec, AFrameOfOnlyAnIndexIsAccepted)
{
    const Bytes index = bigEndian(5);
    const int32_t token = base::token::checksum(index.data(), 4, 0);
    const Bytes frame = concat({bigEndian(4), index, bigEndian(token)});
    base::frame::Decoder decoder;
    decoder.feed(frame.data(), frame.size());
    auto got = decoder.next();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, index);
}

struct RefusedStream {
    std::string name;
    Bytes bytes;
    std::string refusal;
};

Bytes withWrongToken()
{
    const Bytes body = bodyOf(2, "");
    Bytes frame = base::frame::encode(0, body.data(), int(body.size()));
    // Flipping one bit of the last byte changes the token and nothing else, so the length check
    // passes and the token alone causes the refusal.
    frame.back() ^= 0x01;
    return frame;
}

class FrameCodecRefusal : public ::testing::TestWithParam<RefusedStream> {};

TEST_P(FrameCodecRefusal, StopsForGoodWithTheReason)
{
    const Bytes good = bodyOf(2, "");
    // The cap of 1024 makes the 1025 among the cases exactly one too many.
    base::frame::Decoder decoder(1024);
    decoder.feed(GetParam().bytes.data(), GetParam().bytes.size());
    EXPECT_FALSE(decoder.next());
    EXPECT_TRUE(decoder.failed());
    EXPECT_EQ(decoder.refusal(), GetParam().refusal);
    // Nothing after the bad frame is believed, not even a well-formed one.
    const Bytes after = base::frame::encode(1, good.data(), int(good.size()));
    decoder.feed(after.data(), after.size());
    EXPECT_FALSE(decoder.next());
}

// The seven zero bytes after length 3 would fill the frame, three of content and four of token, so
// it is refused for its length and not for being short. The negative and the oversize case send
// only the four length bytes, which must be enough.
INSTANTIATE_TEST_SUITE_P(
    BadFrames, FrameCodecRefusal,
    ::testing::Values(RefusedStream{"LengthThree", concat({bigEndian(3), Bytes(7, 0)}), "length 3"},
                      RefusedStream{"NegativeLength", bigEndian(-1), "length -1"},
                      RefusedStream{"LengthAboveTheCap", bigEndian(1025), "length 1025"},
                      RefusedStream{"WrongToken", withWrongToken(), "bad token"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(FrameCodec, AnOversizeLengthIsRefusedBeforeItsBytesArrive)
{
    // A hostile length must not make the reader wait for, or make room for, 16 MiB.
    base::frame::Decoder decoder;
    const Bytes header = bigEndian(base::frame::kMaxLength + 1);
    decoder.feed(header.data(), header.size());
    EXPECT_FALSE(decoder.next());
    EXPECT_TRUE(decoder.failed());
}

TEST(FrameCodec, LetsGoOfALargeFramesRoomOnceItIsOut)
{
    base::frame::Decoder decoder;
    // The frame comes to 1,048,592 bytes: the megabyte of filler, four for the command, and twelve
    // for length, index and token. held() must cover that while it waits and drop to 4096 or less
    // once next() has handed it over.
    const Bytes body = concat({bigEndian(21), Bytes(1024 * 1024, 'x')});
    const Bytes frame = base::frame::encode(0, body.data(), int(body.size()));
    decoder.feed(frame.data(), frame.size());
    EXPECT_GE(decoder.held(), frame.size());
    ASSERT_TRUE(decoder.next());
    EXPECT_LE(decoder.held(), 4096u);
    // And it still reads what follows.
    const Bytes pingBody = bigEndian(2);
    const Bytes ping = base::frame::encode(1, pingBody.data(), int(pingBody.size()));
    decoder.feed(ping.data(), ping.size());
    EXPECT_TRUE(decoder.next());
}

// The same frame is fed twice and only the cap differs: it passes under 1024 and is refused under
// 16. Each new cap is set before its frame is fed.
TEST(FrameCodec, ARaisedCapHoldsForTheFramesThatFollow)
{
    base::frame::Decoder decoder(16);
    const Bytes body = bodyOf(13, std::string(100, 'n'));
    const Bytes frame = base::frame::encode(0, body.data(), int(body.size()));
    decoder.setMaxLength(1024);
    decoder.feed(frame.data(), frame.size());
    EXPECT_TRUE(decoder.next());
    decoder.setMaxLength(16);
    decoder.feed(frame.data(), frame.size());
    EXPECT_FALSE(decoder.next());
    // The reported length is the body plus four bytes of index, as on the wire, and leaves out the
    // token.
    EXPECT_EQ(decoder.refusal(), "length " + std::to_string(body.size() + 4));
}

} // namespace
