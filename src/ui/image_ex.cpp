/*
 * Decodes a picture only after its bytes have been recognised as the format the caller stated.
 */
#include "ui/image_ex.h"

#include "engine/log.h"

namespace {

bool isInFormat(const uint8_t* bytes, size_t length, ImageFormat format)
{
    using engine::PictureEncoding;
    switch (format) {
    case ImageFormat::PVR: return engine::isEncodedAs(bytes, length, PictureEncoding::TEXTURE_CONTAINER);
    case ImageFormat::JPG: return engine::isEncodedAs(bytes, length, PictureEncoding::JPEG);
    case ImageFormat::PNG: return engine::isEncodedAs(bytes, length, PictureEncoding::PNG);
    case ImageFormat::TIFF: return engine::isEncodedAs(bytes, length, PictureEncoding::TIFF);
    case ImageFormat::WEBP: return engine::isEncodedAs(bytes, length, PictureEncoding::WEBP);
    // ETC, S3TC, ATITC and UNKNOWN end here and are refused whatever the bytes hold.
    default: return false;
    }
}

} // namespace

bool ImageEx::initWithImageData(const uint8_t* bytes, size_t length, ImageFormat format)
{
    if (!bytes || length == 0) return false;
    // The engine's decoder below is not told the format, so this check is what ties the result to
    // it. PNG bytes announced as JPG stop here.
    if (!isInFormat(bytes, length, format)) {
        engine::log("ImageEx: %zu bytes are not a picture of format %d", length, int(format));
        return false;
    }
    return engine::Image::initWithImageData(bytes, length, "downloaded picture");
}
