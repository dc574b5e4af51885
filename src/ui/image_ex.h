#pragma once
// A picture decoded from bytes in a format the caller states. The bytes are decoded only as that
// format: a downloaded file that is not what the server promised is refused, not guessed at.
#include <cstddef>
#include <cstdint>

#include "engine/render/image.h"

enum class ImageFormat { JPG, PNG, TIFF, WEBP, PVR, ETC, S3TC, ATITC, UNKNOWN };

class ImageEx : public engine::Image {
public:
    // False for bytes that are not in the format, and for formats this build cannot decode
    // (ETC, S3TC and ATITC are device texture formats). PVR is our enciphered texture container.
    bool initWithImageData(const uint8_t* bytes, size_t length, ImageFormat format);
};
