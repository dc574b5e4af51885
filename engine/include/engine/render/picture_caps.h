#pragma once
// The largest picture any loader decodes, whatever its file says. One side of the atlas never
// exceeds 4096; the cap leaves room for a loose picture while keeping a small file with a forged
// header from asking for gigabytes of pixels.
#include <cstdint>

namespace engine {

constexpr uint32_t kMaxPictureSide = 8192;
constexpr uint64_t kMaxPicturePixels = 4096ull * 4096ull;

constexpr bool isPictureSizeAllowed(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxPicturePixels;
}

} // namespace engine
