/*
 * Turns encoded pictures, from a file or from bytes in memory, into tightly packed RGBA pixels.
 * The leading bytes choose the path: a texture container goes to its own decoder, anything else to
 * SDL_image. Container colours that were multiplied by alpha are divided back before the pixels
 * are stored. The SDL_image calls run under one shared, non-recursive mutex, so a thread already
 * holding it must not call in here. The stored pixels are replaced only after a decode succeeds.
 */
#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/render/picture_caps.h"

namespace engine {

namespace {

constexpr uint8_t kContainerMagic[4] = {'N', 'R', 'K', 'T'};

bool isTextureContainer(const uint8_t* data, size_t size)
{
    return size >= sizeof(kContainerMagic) && std::memcmp(data, kContainerMagic, sizeof(kContainerMagic)) == 0;
}

uint32_t bigEndian32(const uint8_t* in)
{
    // Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would
    // overflow a signed int. Bytes 0, 0, 2, 128 give 2 × 256 + 128 = 640.
    return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

// A PNG says its size in its first chunk; a few hundred compressed bytes may claim gigabytes of
// pixels, which the decoder would set out to allocate and fill.
bool pngHeaderClaimsTooMuch(const uint8_t* data, size_t size)
{
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are signature (8), chunk length (4), chunk name (4), width (4) and height (4).
    // False for other formats means only that there is nothing to judge yet; decodeCommonPicture
    // measures those once decoded.
    if (size < 24 || std::memcmp(data, kSignature, sizeof kSignature) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    return !isPictureSizeAllowed(bigEndian32(data + 16), bigEndian32(data + 20));
}

} // namespace

bool isEncodedAs(const uint8_t* data, size_t size, PictureEncoding encoding)
{
    if (encoding == PictureEncoding::TEXTURE_CONTAINER) return isTextureContainer(data, size);
    std::lock_guard lock(sdlImageMutex());
    // SDL takes the length as an int, so a larger size is capped rather than wrapping to a
    // negative one.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(std::min<size_t>(size, INT_MAX)));
    if (!rw) return false;
    int matches = 0;
    switch (encoding) {
    case PictureEncoding::PNG: matches = IMG_isPNG(rw); break;
    case PictureEncoding::JPEG: matches = IMG_isJPG(rw); break;
    case PictureEncoding::TIFF: matches = IMG_isTIF(rw); break;
    case PictureEncoding::WEBP: matches = IMG_isWEBP(rw); break;
    case PictureEncoding::TEXTURE_CONTAINER: break;
    }
    SDL_RWclose(rw);
    return matches != 0;
}

void unpremultiplyAlpha(RgbaImage& image)
{
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        // Rounded division by alpha: a stored 64 at alpha 128 becomes (64 × 255 + 64) / 128 = 128.
        // Colour greater than its alpha would exceed a byte, hence the cap at 255, and alpha 0
        // gives black instead of dividing by zero.
        const unsigned a = image.rgba[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            image.rgba[i + c] = a == 0 ? 0 : uint8_t(std::min(255u, (image.rgba[i + c] * 255u + a / 2) / a));
    }
    // The flag is not consulted here, so a second call would brighten translucent pixels again.
    image.premultiplied = false;
}

std::mutex& sdlImageMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<RgbaImage> decodeCommonPicture(const uint8_t* data, size_t size, bool* hasAlpha, std::string* error)
{
    if (!data || size == 0 || isTextureContainer(data, size)) {
        if (error) *error = "not a PNG or JPEG picture";
        return std::nullopt;
    }
    if (pngHeaderClaimsTooMuch(data, size)) {
        if (error) *error = "larger than the pictures the game agrees to decode";
        return std::nullopt;
    }
    std::lock_guard lock(sdlImageMutex());
    // The final 1 hands the stream to SDL_image, which closes it on success and failure alike.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(data, int(std::min<size_t>(size, INT32_MAX))), 1);
    if (!loaded) {
        if (error) *error = std::string("cannot be decoded: ") + IMG_GetError();
        return std::nullopt;
    }
    if (!isPictureSizeAllowed(uint64_t(std::max(0, loaded->w)), uint64_t(std::max(0, loaded->h)))) {
        SDL_FreeSurface(loaded);
        if (error) *error = "larger than the pictures the game agrees to decode";
        return std::nullopt;
    }
    // Asked before the conversion, because the RGBA copy has an alpha channel whatever the source
    // had.
    if (hasAlpha)
        *hasAlpha = loaded->format->Amask != 0 || SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) ||
                    SDL_HasColorKey(loaded);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = std::string("cannot be converted to RGBA: ") + SDL_GetError();
        return std::nullopt;
    }
    RgbaImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row, since a surface's pitch may be wider than width × 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

bool Image::initWithImageFile(const std::string& nameOrPath, std::string* error)
{
    auto bytes = FileUtils::getInstance().getDataFromFile(nameOrPath, FileKind::AtlasPage);
    if (!bytes) {
        log("Image: no picture file \"%s\"", nameOrPath.c_str());
        if (error) *error = "missing, unreadable or too large";
        return false;
    }
    return initWithImageData(bytes->data(), bytes->size(), nameOrPath, error);
}

bool Image::initWithImageData(const uint8_t* data, size_t size, const std::string& label, std::string* error)
{
    if (!data || size == 0) {
        log("Image: \"%s\" is empty", label.c_str());
        if (error) *error = "empty";
        return false;
    }
    if (isTextureContainer(data, size)) {
        // The decoder reports what is wrong itself; a second line would only repeat it.
        auto decoded = decodeTextureContainer(data, size, getTextureContainerKey(), error);
        if (!decoded) return false;
        // The file's own flag and the game's declaration both mean the same thing: the packer
        // multiplied colour by alpha, which we keep undone in memory.
        if (decoded->premultiplied || isTextureContainerPremultiplied()) unpremultiplyAlpha(*decoded);
        pixels_ = std::move(*decoded);
        hasAlpha_ = true;
        return true;
    }

    // Kept locally so that the log gets the reason even when the caller passes no error string.
    std::string why;
    auto decoded = decodeCommonPicture(data, size, &hasAlpha_, &why);
    if (!decoded) {
        log("Image: \"%s\" %s", label.c_str(), why.c_str());
        if (error) *error = why;
        return false;
    }
    pixels_ = std::move(*decoded);
    return true;
}

} // namespace engine
