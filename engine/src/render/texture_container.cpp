/*
 * Packs a picture into one encrypted blob and unpacks it again. The encoder compresses the pixels
 * with zlib, encrypts the result with AES-128-GCM and puts a header with size, nonce and tag
 * before it; the decoder runs the same steps backwards and gives a picture only when the tag and
 * the unpacked length both agree. Both take the key as an argument. The process-wide key and
 * premultiplied setting at the end are only stored here for callers to fetch, and neither
 * direction reads them.
 */
#include "engine/render/texture_container.h"

#include "engine/log.h"
#include "engine/render/picture_caps.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <memory>

namespace engine {
namespace {

constexpr uint8_t kMagic[4] = {'N', 'R', 'K', 'T'};
constexpr uint8_t kVersion = 1;
// Bit in byte 5 of the header. That byte is part of the associated data, so a changed flag fails
// the tag check like a changed pixel.
constexpr uint8_t kFlagPremultiplied = 0x01;
constexpr size_t kFixedHeaderSize = 20; // magic .. height: also fed to GCM as associated data
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// 20 + 12 + 16 = 48 bytes, with the cipher text starting right after. Both directions derive their
// offsets from these constants, so a changed size changes the format and needs a new kVersion.
constexpr size_t kHeaderSize = kFixedHeaderSize + kNonceSize + kTagSize;

// Lets the early returns on failure release the cipher context without a call of their own.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

TextureKey processKey;
bool processPremultiplied = false;

// Lays the four words out high byte first whatever the byte order of the machine, so one key opens
// the same containers everywhere: a first part of 0x01020304 becomes the bytes 01 02 03 04.
std::array<uint8_t, 16> keyBytes(const TextureKey& key)
{
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < 4; ++i) {
        bytes[i * 4 + 0] = static_cast<uint8_t>(key.parts[i] >> 24);
        bytes[i * 4 + 1] = static_cast<uint8_t>(key.parts[i] >> 16);
        bytes[i * 4 + 2] = static_cast<uint8_t>(key.parts[i] >> 8);
        bytes[i * 4 + 3] = static_cast<uint8_t>(key.parts[i]);
    }
    return bytes;
}

void putU32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

uint32_t getU32(const uint8_t* in)
{
    // Each byte is widened before its shift; left as an int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
           (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

// Logs the message even when the caller passed no error string. The callers ignore the result and
// return their own empty value.
bool fail(std::string* error, const char* message)
{
    if (error) *error = message;
    log("texture container: %s", message);
    return false;
}

// Checked before anything has been authenticated, so a forged header asks for nothing.
bool dimensionsAreSane(uint32_t width, uint32_t height) { return isPictureSizeAllowed(width, height); }

} // namespace

// Gives an empty vector on failure. There is no error parameter, so the reason goes to the log
// alone.
std::vector<uint8_t> encodeTextureContainer(const RgbaImage& image, const TextureKey& key)
{
    std::string error;
    // The sign is tested before the casts, since -1 would turn into 4294967295 as an unsigned
    // size.
    if (image.width <= 0 || image.height <= 0 ||
        !dimensionsAreSane(static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height))) {
        fail(&error, "image size out of range");
        return {};
    }
    const size_t pixelBytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (image.rgba.size() != pixelBytes) {
        fail(&error, "pixel buffer does not match the image size");
        return {};
    }

    // packedSize goes into compress2 as the room available and comes back as the bytes used, hence
    // the resize after the call.
    uLongf packedSize = compressBound(static_cast<uLong>(pixelBytes));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, image.rgba.data(), static_cast<uLong>(pixelBytes), Z_BEST_COMPRESSION) != Z_OK) {
        fail(&error, "compression failed");
        return {};
    }
    packed.resize(packedSize);

    // GCM output is as long as its input, so no room for padding is added.
    std::vector<uint8_t> out(kHeaderSize + packed.size());
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    out[4] = kVersion;
    out[5] = image.premultiplied ? kFlagPremultiplied : 0;
    out[6] = 0;
    out[7] = 0;
    putU32(out.data() + 8, static_cast<uint32_t>(image.width));
    putU32(out.data() + 12, static_cast<uint32_t>(image.height));
    uint8_t* nonce = out.data() + kFixedHeaderSize;
    uint8_t* tag = nonce + kNonceSize;
    uint8_t* cipherText = tag + kTagSize;
    // A fresh nonce for each container, stored in the clear because the decoder needs it. GCM
    // loses its protection when one key meets the same nonce twice.
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) {
        fail(&error, "no random nonce available");
        return {};
    }

    const auto keyData = keyBytes(key);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // The order matters: cipher, nonce length, then key and nonce. The update with a null output
    // feeds the finished fixed header as associated data, so its fields must be filled in before
    // this point, and the tag can be fetched only after the final call.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, keyData.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &written, out.data(), static_cast<int>(kFixedHeaderSize)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipherText, &written, packed.data(), static_cast<int>(packed.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipherText + written, &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1) {
        fail(&error, "encryption failed");
        return {};
    }
    return out;
}

std::optional<RgbaImage> decodeTextureContainer(const uint8_t* data, size_t size, const TextureKey& key,
                                                std::string* error)
{
    // From here on every header field can be read without a further length check.
    if (data == nullptr || size < kHeaderSize) {
        fail(error, "data too short for a texture header");
        return std::nullopt;
    }
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        fail(error, "not a texture container");
        return std::nullopt;
    }
    if (data[4] != kVersion) {
        fail(error, "unsupported texture container version");
        return std::nullopt;
    }
    const uint32_t width = getU32(data + 8);
    const uint32_t height = getU32(data + 12);
    if (!dimensionsAreSane(width, height)) {
        fail(error, "texture size out of range");
        return std::nullopt;
    }
    // A bare 48-byte header leaves 0 here and is refused. The upper limit is there because OpenSSL
    // takes lengths as int.
    const size_t cipherSize = size - kHeaderSize;
    if (cipherSize == 0 || cipherSize > static_cast<size_t>(INT32_MAX)) {
        fail(error, "texture data size out of range");
        return std::nullopt;
    }

    const uint8_t* nonce = data + kFixedHeaderSize;
    const uint8_t* tag = nonce + kNonceSize;
    const uint8_t* cipherText = tag + kTagSize;
    std::vector<uint8_t> packed(cipherSize);
    // A copy, because the control call takes a pointer to non-const data and the input is const.
    uint8_t expectedTag[kTagSize];
    std::memcpy(expectedTag, tag, kTagSize);

    const auto keyData = keyBytes(key);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // Plain bytes land in packed before the tag has been compared, so nothing may read them until
    // the final call succeeds.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, keyData.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &written, data, static_cast<int>(kFixedHeaderSize)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), packed.data(), &written, cipherText, static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), expectedTag) != 1) {
        fail(error, "decryption failed");
        return std::nullopt;
    }
    // Only now, with the header and the data authenticated, is the size in the header trusted.
    if (EVP_DecryptFinal_ex(ctx.get(), packed.data() + written, &finalWritten) != 1) {
        fail(error, "wrong key or damaged texture data");
        return std::nullopt;
    }

    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.premultiplied = (data[5] & kFlagPremultiplied) != 0;
    const size_t pixelBytes = static_cast<size_t>(width) * height * 4;
    image.rgba.resize(pixelBytes);
    uLongf unpackedSize = static_cast<uLongf>(pixelBytes);
    // uncompress also reports Z_OK when the stream ends early, so the length is compared too: a 2
    // x 2 picture must yield exactly 16 bytes.
    if (uncompress(image.rgba.data(), &unpackedSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        unpackedSize != pixelBytes) {
        fail(error, "pixel data does not match the texture size");
        return std::nullopt;
    }
    return image;
}

void setTextureContainerKey(const TextureKey& key) { processKey = key; }
const TextureKey& getTextureContainerKey() { return processKey; }
void setTextureContainerPremultiplied(bool premultiplied) { processPremultiplied = premultiplied; }
bool isTextureContainerPremultiplied() { return processPremultiplied; }

} // namespace engine
