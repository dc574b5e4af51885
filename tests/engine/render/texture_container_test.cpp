// The encrypted texture container: the round trip, its layout, a wrong key and truncations.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/render/texture_container.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// Encodes small gradient pictures with one fixed key and decodes them again, then damages the
// bytes, the key or the sizes and expects a refusal. The fixture's decode helper carries the
// outcome: a picture, or nothing plus a reason in error_. The layout test bypasses the engine's
// decoder and opens the container with OpenSSL and zlib directly, so encoder and decoder cannot
// share a mistake unnoticed. The key parts spell the bytes 0 to 15 in order, which makes a swapped
// byte order show up.
const engine::TextureKey kKey{{0x00010203u, 0x04050607u, 0x08090a0bu, 0x0c0d0e0fu}};

// Fills rows from y = 0 with four bytes a pixel, each channel following x and y differently, so
// swapped channels, rows or columns change the data. The premultiplied argument sets just the
// flag; the colours are not multiplied by alpha. A size of 0 x 0 gives an empty pixel buffer.
engine::RgbaImage makeGradient(int width, int height, bool premultiplied)
{
    engine::RgbaImage image;
    image.width = width;
    image.height = height;
    image.premultiplied = premultiplied;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgba.push_back(static_cast<uint8_t>(x * 7));
            image.rgba.push_back(static_cast<uint8_t>(y * 13));
            image.rgba.push_back(static_cast<uint8_t>(x ^ y));
            image.rgba.push_back(static_cast<uint8_t>(255 - x));
        }
    }
    return image;
}

class TextureContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        // The sink captures this fixture, so TearDown has to remove it before logged_ is
        // destroyed.
        engine::setLogSink([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        engine::setLogQuiet(false);
    }

    std::optional<engine::RgbaImage> decode(const std::vector<uint8_t>& bytes, const engine::TextureKey& key)
    {
        // Emptied first, so that a message found afterwards comes from this call and not from an
        // earlier one in the same test.
        error_.clear();
        return engine::decodeTextureContainer(bytes.data(), bytes.size(), key, &error_);
    }

    std::string error_;
    std::vector<std::string> logged_;
};

TEST_F(TextureContainer, RoundTripKeepsPixelsSizeAndAlphaFlag)
{
    for (bool premultiplied : {false, true}) {
        // Unequal odd sides reveal a swapped width and height, which a square picture would hide.
        const auto image = makeGradient(37, 11, premultiplied);
        const auto bytes = engine::encodeTextureContainer(image, kKey);
        ASSERT_FALSE(bytes.empty());
        const auto decoded = decode(bytes, kKey);
        ASSERT_TRUE(decoded.has_value()) << error_;
        EXPECT_EQ(decoded->width, 37);
        EXPECT_EQ(decoded->height, 11);
        EXPECT_EQ(decoded->premultiplied, premultiplied);
        EXPECT_EQ(decoded->rgba, image.rgba);
    }
}

// A container made by any tool that follows the layout must open, so check the layout itself:
// the key parts go in big-endian, the first 20 header bytes are authenticated, and the payload is
// a zlib stream of the pixels.
TEST_F(TextureContainer, LayoutIsBigEndianGcmOverZlib)
{
    const auto image = makeGradient(5, 3, true);
    const auto bytes = engine::encodeTextureContainer(image, kKey);
    // The payload starts at byte 48, after 20 authenticated bytes, a 12-byte IV at 20 and a
    // 16-byte tag at 32. The strict comparison also keeps the size of plain below above zero.
    ASSERT_GT(bytes.size(), 48u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "NRKT");
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 16),
              (std::vector<uint8_t>{0, 0, 0, 5, 0, 0, 0, 3}));

    const uint8_t rawKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // GCM ciphertext is as long as its plaintext, so the bytes after the header give the exact
    // buffer size.
    std::vector<uint8_t> plain(bytes.size() - 48);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    ASSERT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, nullptr, nullptr), 1);
    // The IV length has to be set after the cipher is chosen and before the key and IV go in.
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr), 1);
    ASSERT_EQ(EVP_DecryptInit_ex(ctx, nullptr, nullptr, rawKey, bytes.data() + 20), 1);
    // A null output buffer marks the input as authenticated data, which GCM needs before any
    // ciphertext.
    ASSERT_EQ(EVP_DecryptUpdate(ctx, nullptr, &n, bytes.data(), 20), 1);
    ASSERT_EQ(EVP_DecryptUpdate(ctx, plain.data(), &n, bytes.data() + 48, static_cast<int>(plain.size())), 1);
    // The expected tag must be in place before the final call, which compares it with the computed
    // one and returns 1 only on a match.
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<uint8_t*>(bytes.data() + 32)), 1);
    EXPECT_EQ(EVP_DecryptFinal_ex(ctx, plain.data() + n, &n), 1);
    EVP_CIPHER_CTX_free(ctx);

    std::vector<uint8_t> pixels(image.rgba.size());
    // Goes in as the buffer's capacity, here 5 * 3 * 4 = 60 bytes, and comes back as the inflated
    // length; a longer stream would fail with Z_BUF_ERROR.
    uLongf size = pixels.size();
    ASSERT_EQ(uncompress(pixels.data(), &size, plain.data(), plain.size()), Z_OK);
    EXPECT_EQ(pixels, image.rgba);
}

TEST_F(TextureContainer, WrongKeyIsReportedNotDecodedToNoise)
{
    const auto bytes = engine::encodeTextureContainer(makeGradient(16, 16, false), kKey);
    for (int part = 0; part < 4; ++part) {
        engine::TextureKey other = kKey;
        // Flips the top bit of one part at a time, so a part that was left out of the cipher key
        // would let its copy decode.
        other.parts[part] ^= 0x80000000u;
        EXPECT_FALSE(decode(bytes, other).has_value()) << "key part " << part;
        EXPECT_FALSE(error_.empty());
    }
    EXPECT_FALSE(logged_.empty());
}

TEST_F(TextureContainer, EveryTruncationIsRefused)
{
    const auto bytes = engine::encodeTextureContainer(makeGradient(9, 9, false), kKey);
    // Runs from an empty input to one byte short, cutting inside the header, the IV, the tag and
    // the payload in turn.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(decode(cut, kKey).has_value()) << "length " << length;
        EXPECT_FALSE(error_.empty());
    }
}

TEST_F(TextureContainer, AnyFlippedByteIsRefused)
{
    const auto bytes = engine::encodeTextureContainer(makeGradient(8, 4, true), kKey);
    for (size_t at = 0; at < bytes.size(); ++at) {
        auto damaged = bytes;
        // One bit is enough: bytes 0 to 19 are authenticated, and a change in the IV, the tag or
        // the ciphertext also makes the tag check fail.
        damaged[at] ^= 0x01;
        EXPECT_FALSE(decode(damaged, kKey).has_value()) << "byte " << at;
    }
}

TEST_F(TextureContainer, ForgedHugeSizeIsRefusedBeforeAllocating)
{
    // Big-endian sizes: the largest 32-bit values, whose product times four overflows 64 bits,
    // then 8193 x 1, 8192 x 8192 and a zero width.
    const struct {
        uint8_t width[4];
        uint8_t height[4];
    } cases[] = {
        {{0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}},
        {{0x00, 0x00, 0x20, 0x01}, {0x00, 0x00, 0x00, 0x01}},
        {{0x00, 0x00, 0x20, 0x00}, {0x00, 0x00, 0x20, 0x00}},
        {{0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x10}},
    };
    const auto bytes = engine::encodeTextureContainer(makeGradient(4, 4, false), kKey);
    for (const auto& c : cases) {
        auto forged = bytes;
        std::copy(std::begin(c.width), std::end(c.width), forged.begin() + 8);
        std::copy(std::begin(c.height), std::end(c.height), forged.begin() + 12);
        EXPECT_FALSE(decode(forged, kKey).has_value());
        EXPECT_FALSE(error_.empty());
    }
}

TEST_F(TextureContainer, GarbageAndNullInputAreRefused)
{
    std::vector<uint8_t> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 31 + 7);
    EXPECT_FALSE(decode(garbage, kKey).has_value());
    // Puts a plausible 16 x 16 header before the same garbage, so the refusal must come from a
    // later check than the first bytes. The count is explicit because the literal contains zero
    // bytes.
    std::copy_n("NRKT\x01\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x10", 16, garbage.begin());
    EXPECT_FALSE(decode(garbage, kKey).has_value());
    EXPECT_FALSE(engine::decodeTextureContainer(nullptr, 100, kKey).has_value());
}

TEST_F(TextureContainer, EncodeRefusesPixelsThatDoNotMatchTheSize)
{
    auto image = makeGradient(4, 4, false);
    // Leaves 63 bytes where 4 x 4 pixels need 64.
    image.rgba.pop_back();
    EXPECT_TRUE(engine::encodeTextureContainer(image, kKey).empty());
    // Here the buffer does match the size, zero bytes for zero pixels, and the encoder must still
    // return nothing.
    auto empty = makeGradient(0, 0, false);
    EXPECT_TRUE(engine::encodeTextureContainer(empty, kKey).empty());
}

} // namespace
