/*
 * Finds or makes the texture for a particle effect. Each source is tried in turn, and one that
 * yields no texture lets the search go on to the next. Embedded pictures pass from base64 through
 * optional decompression into an image, then into the texture cache. The cache also holds the
 * fallback dot, so it is built only when no cached one is found.
 */
#include "particles/particle_texture.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace engine {
namespace {

constexpr const char* kDotKey = "<particle dot>";
// An embedded picture is small; this bounds what a damaged or hostile file can make us allocate.
constexpr size_t kMaxInflatedBytes = 16u << 20;

// Returns uncompressed bytes unchanged and an empty vector when decompression fails, so callers
// treat empty as failure.
std::vector<uint8_t> inflateIfCompressed(std::vector<uint8_t> bytes)
{
    bool gzip = bytes.size() > 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
    // A zlib header read as a 16-bit big-endian number is a multiple of 31: 0x78 0x9C is 30876, or
    // 996 times 31. This check keeps most other data starting with 0x78 from being inflated.
    bool zlib = bytes.size() > 2 && bytes[0] == 0x78 && (bytes[0] * 256 + bytes[1]) % 31 == 0;
    if (!gzip && !zlib) return bytes;
    z_stream stream{};
    // 15 is the largest window size, and adding 32 makes zlib detect a gzip or zlib header by
    // itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return {};
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    stream.next_in = bytes.data();
    stream.avail_in = uInt(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        // Truncated input ends in Z_BUF_ERROR once no progress is possible, so the loop cannot
        // spin.
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Checked after each chunk, so the output passes the limit by at most 16 KiB before it is
        // given up. Overwriting the status also rejects a stream that ended in this very chunk.
        if (out.size() > kMaxInflatedBytes) status = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::vector<uint8_t>();
}

// A white disc that fades towards its rim, the classic snowflake or spark.
RgbaImage softDot()
{
    RgbaImage dot;
    dot.width = dot.height = 32;
    dot.rgba.assign(size_t(dot.width) * size_t(dot.height) * 4, 255);
    for (int y = 0; y < dot.height; ++y) {
        for (int x = 0; x < dot.width; ++x) {
            // Measured at pixel centres, so columns 15 and 16 lie equally far from the middle, at
            // -0.03125 and 0.03125.
            float dx = (x + 0.5f) / 16.0f - 1.0f, dy = (y + 0.5f) / 16.0f - 1.0f;
            float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Only alpha varies; the colour stays white so that particle colours show unaltered.
            // Squaring softens the rim: the innermost pixels get 233, and those at distance 1 or
            // more get 0.
            dot.rgba[(size_t(y) * size_t(dot.width) + size_t(x)) * 4 + 3] = uint8_t(std::lround(255 * fade * fade));
        }
    }
    return dot;
}

ParticleTexture wholeTexture(Texture2DPtr texture)
{
    ParticleTexture result;
    if (!texture) return result;
    // Must come before the move below, which leaves the pointer empty.
    result.rect = Rect(0, 0, float(texture->getWidth()), float(texture->getHeight()));
    result.texture = std::move(texture);
    return result;
}

} // namespace

std::vector<uint8_t> decodeEmbeddedImage(const std::string& base64)
{
    std::string compact;
    compact.reserve(base64.size());
    for (char c : base64)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact.push_back(c);
    // Text without its padding is refused. The empty check also protects the look at the last two
    // characters further down.
    if (compact.empty() || compact.size() % 4 != 0) return {};
    std::vector<uint8_t> bytes(compact.size() / 4 * 3);
    int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(compact.data()), int(compact.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts the padding as data.
    size_t padding = size_t(std::count(compact.end() - 2, compact.end(), '='));
    // "QQ==" decodes to 3 bytes with 2 of padding, so 1 real byte remains.
    bytes.resize(size_t(n) - padding);
    return inflateIfCompressed(std::move(bytes));
}

ParticleTexture resolveParticleTexture(const std::string& textureFileName, const std::string& embeddedImage)
{
    if (!textureFileName.empty()) {
        if (auto frame = SpriteFrameCache::getInstance().findSpriteFrame(textureFileName)) {
            ParticleTexture result;
            result.texture = Texture2DPtr::share(frame->getTexture());
            result.rect = frame->getRect();
            result.rotated = frame->isRotated();
            // A frame without a texture does not end the search.
            if (result.texture) return result;
        }
        auto& textures = TextureCache::getInstance();
        // Also finds an embedded picture that an earlier call stored under this name, which saves
        // decoding it again.
        if (auto cached = textures.getTextureForKey(textureFileName)) return wholeTexture(cached);
        if (FileUtils::getInstance().isFileExist(textureFileName))
            if (auto loaded = textures.addImage(textureFileName)) return wholeTexture(loaded);
    }
    if (!embeddedImage.empty()) {
        std::vector<uint8_t> bytes = decodeEmbeddedImage(embeddedImage);
        auto image = makeRef<Image>();
        if (!bytes.empty() && image->initWithImageData(bytes.data(), bytes.size(), "particle " + textureFileName)) {
            std::string key = textureFileName.empty() ? "<particle image>" : textureFileName;
            if (auto added = TextureCache::getInstance().addImage(image->getRgbaImage(), key)) return wholeTexture(added);
        }
    }
    log("ParticleSystem: no picture for \"%s\", drawing soft dots", textureFileName.c_str());
    auto& textures = TextureCache::getInstance();
    auto dot = textures.getTextureForKey(kDotKey);
    if (!dot) dot = textures.addImage(softDot(), kDotKey);
    return wholeTexture(dot);
}

} // namespace engine
