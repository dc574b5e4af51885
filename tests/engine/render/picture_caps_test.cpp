// Pictures whose header claims more pixels than any the game draws are refused before decoding.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "engine/render/image.h"
#include "engine/render/picture_caps.h"

namespace {

// Writes a blank picture as PNG into memory and hands back exactly the bytes written. The 64 KiB
// buffer cannot grow, so the picture has to compress to less than that. Passing 0 keeps the stream
// open after saving, since its position is the file's length and is still to be read.
std::vector<uint8_t> pngOf(int width, int height)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    std::vector<uint8_t> bytes(1 << 16);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    IMG_SavePNG_RW(surface, out, 0);
    bytes.resize(size_t(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

// A PNG's width lies at bytes 16 to 19 and its height at 20 to 23, highest byte first: 60000
// becomes 00 00 EA 60. The header's checksum is left as it was.
void claimSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
}

TEST(PictureCaps, AHeaderClaimingTooManyPixelsIsRefusedBeforeDecoding)
{
    const auto small = pngOf(2, 2);
    ASSERT_TRUE(engine::decodeCommonPicture(small.data(), small.size()));
    struct Claim {
        uint32_t width, height;
    };
    for (Claim claim : {Claim{60000, 60000}, Claim{engine::kMaxPictureSide + 1, 1}, Claim{4097, 4097}}) {
        SCOPED_TRACE(std::to_string(claim.width) + "x" + std::to_string(claim.height));
        auto png = pngOf(2, 2);
        claimSize(png, claim.width, claim.height);
        std::string error;
        EXPECT_FALSE(engine::decodeCommonPicture(png.data(), png.size(), nullptr, &error));
        // The wording matters: a refusal for damage would also return nothing.
        EXPECT_NE(error.find("larger"), std::string::npos) << error;
    }
}

TEST(PictureCaps, AWellFormedPictureIsTakenUpToTheCapAndRefusedPastIt)
{
    // One pixel high, so only the side is at its limit.
    const auto atCap = pngOf(int(engine::kMaxPictureSide), 1);
    EXPECT_TRUE(engine::decodeCommonPicture(atCap.data(), atCap.size()));
    const auto pastCap = pngOf(int(engine::kMaxPictureSide) + 1, 1);
    std::string error;
    EXPECT_FALSE(engine::decodeCommonPicture(pastCap.data(), pastCap.size(), nullptr, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
