#pragma once
// A decoded picture with pixel access: PNG and JPEG through SDL_image, and our enciphered texture
// container (deciphered with the process key). Pixels are always 8-bit RGBA in straight alpha,
// top row first, whatever the file held.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/ref.h"
#include "engine/render/texture_container.h"

namespace engine {

class Image : public Ref {
public:
    // Both log one line naming the picture and return false when it is missing or damaged; error,
    // when given, receives what is wrong in words a player can be shown.
    bool initWithImageFile(const std::string& nameOrPath, std::string* error = nullptr);
    // label names the bytes in the log line.
    bool initWithImageData(const uint8_t* data, size_t size, const std::string& label = "image data",
                           std::string* error = nullptr);

    int getWidth() const { return pixels_.width; }
    int getHeight() const { return pixels_.height; }
    int getBitsPerPixel() const { return 32; }
    const uint8_t* getData() const { return pixels_.rgba.data(); }
    size_t getDataLen() const { return pixels_.rgba.size(); }
    // Whether the source carried an alpha channel.
    bool hasAlpha() const { return hasAlpha_; }

    const RgbaImage& getRgbaImage() const { return pixels_; }
    RgbaImage takeRgbaImage() { return std::move(pixels_); }

private:
    RgbaImage pixels_;
    bool hasAlpha_ = false;
};

// Returns colour × alpha back to straight colour, in place.
void unpremultiplyAlpha(RgbaImage& image);

enum class PictureEncoding { PNG, JPEG, TIFF, WEBP, TEXTURE_CONTAINER };
// Whether the bytes begin as a picture in that encoding does; nothing is decoded, so a caller can
// refuse bytes that are not what their source promised before trying to read them.
bool isEncodedAs(const uint8_t* data, size_t size, PictureEncoding encoding);

// PNG or JPEG bytes (never the texture container, whose key is process state) decoded without
// a log line, so that it may run on any thread; nothing when they do not decode, error then
// receiving why. hasAlpha, when given, receives whether the source carried alpha.
std::optional<RgbaImage> decodeCommonPicture(const uint8_t* data, size_t size, bool* hasAlpha = nullptr,
                                             std::string* error = nullptr);

// SDL_image keeps process-wide state, so a picture decoded on another thread and one decoded or
// saved here must not call it at once: every call into SDL_image holds this lock.
std::mutex& sdlImageMutex();

} // namespace engine
