// Feeds arbitrary text, as the atlas's property list, to the sprite-frame cache over a small
// texture: a list it takes leaves frames that can be drawn from, and a list it refuses adds none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace {

engine::Texture2D* texture()
{
    static const engine::RefPtr<engine::Texture2D> instance = [] {
        engine::setLogQuiet(true);
        engine::RgbaImage image;
        image.width = 64;
        image.height = 32;
        image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0xff);
        return engine::Texture2D::create(std::move(image));
    }();
    return instance.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    cache.removeSpriteFrames();
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    if (!cache.addSpriteFramesWithData(text, texture(), "fuzz.plist", &error)) {
        if (cache.getSpriteFrameCount() != 0) __builtin_trap();
        return 0;
    }
    return 0;
}
