#pragma once
// The process-wide texture cache. A picture file is decoded once and shared by every sprite that
// shows it. Keys are asset names or paths (both reach the same entry), or any name given to an
// image added from memory.
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // The cached texture, loading it on first use; null (after one log line) when the file is
    // missing, damaged or enciphered with another key; error, when given, receives why.
    RefPtr<Texture2D> addImage(const std::string& nameOrPath, std::string* error = nullptr);
    // Starts decoding these pictures on other threads, so that their first addImage finds them
    // decoded (or waits only for what is left) instead of decoding them then: for the big
    // pictures a screen will need, named while the player is still elsewhere. A picture already
    // cached, missing or not a PNG or JPEG is left to addImage.
    void prefetch(const std::vector<std::string>& namesOrPaths);
    // Caches a picture made in memory under key, replacing what the key held.
    RefPtr<Texture2D> addImage(const RgbaImage& image, const std::string& key);
    // Null when nothing is cached under that key; never loads.
    RefPtr<Texture2D> getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();

private:
    TextureCache() = default;
    std::string keyFor(const std::string& nameOrPath) const;

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::map<std::string, std::future<std::optional<RgbaImage>>> prefetched_;
};

} // namespace engine
