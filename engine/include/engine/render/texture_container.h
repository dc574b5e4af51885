#pragma once
// Our enciphered texture container (the atlas's ".pvr.ccz"). Layout, big-endian:
//   "NRKT" | u8 version (1) | u8 flags (bit 0: pixels carry premultiplied alpha) | u16 reserved 0
//   | u32 width | u32 height | 12-byte nonce | 16-byte tag | ciphertext
// The ciphertext is AES-128-GCM over the zlib stream of width*height RGBA8888 pixels, rows top
// to bottom. GCM rather than a bare stream cipher so that a texture enciphered with another key
// is reported as such instead of decoding to noise.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct TextureKey {
    uint32_t parts[4] = {0, 0, 0, 0};
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, rows top to bottom
};

std::vector<uint8_t> encodeTextureContainer(const RgbaImage& image, const TextureKey& key);
// Returns nothing and fills error (when given) for a bad header, a wrong key or damaged data.
std::optional<RgbaImage> decodeTextureContainer(const uint8_t* data, size_t size, const TextureKey& key,
                                                std::string* error = nullptr);

// The process-wide key the texture loader deciphers with, and whether such textures are
// declared premultiplied (the loader then returns them to straight alpha).
void setTextureContainerKey(const TextureKey& key);
const TextureKey& getTextureContainerKey();
void setTextureContainerPremultiplied(bool premultiplied);
bool isTextureContainerPremultiplied();

} // namespace engine
