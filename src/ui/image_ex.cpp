#include "ui/image_ex.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/log.h"

namespace {

// The first bytes of our texture container.
constexpr char kContainerMagic[4] = {'N', 'R', 'K', 'T'};

bool isInFormat(const uint8_t* bytes, size_t length, ImageFormat format)
{
    if (format == ImageFormat::PVR) return length >= 4 && std::memcmp(bytes, kContainerMagic, 4) == 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(std::min<size_t>(length, INT_MAX)));
    if (!rw) return false;
    int matches = 0;
    switch (format) {
    case ImageFormat::JPG: matches = IMG_isJPG(rw); break;
    case ImageFormat::PNG: matches = IMG_isPNG(rw); break;
    case ImageFormat::TIFF: matches = IMG_isTIF(rw); break;
    case ImageFormat::WEBP: matches = IMG_isWEBP(rw); break;
    default: break;
    }
    SDL_RWclose(rw);
    return matches != 0;
}

} // namespace

bool ImageEx::initWithImageData(const uint8_t* bytes, size_t length, ImageFormat format)
{
    if (!bytes || length == 0) return false;
    if (!isInFormat(bytes, length, format)) {
        engine::log("ImageEx: %zu bytes are not a picture of format %d", length, int(format));
        return false;
    }
    return engine::Image::initWithImageData(bytes, length, "downloaded picture");
}
