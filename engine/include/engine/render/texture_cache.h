#pragma once
// The process-wide texture cache. A picture file is decoded once and shared by every sprite that
// shows it. Keys are asset names or paths (both reach the same entry), or any name given to an
// image added from memory.
#include <map>
#include <string>

#include "engine/render/texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // The cached texture, loading it on first use; null (after one log line) when the file is
    // missing, damaged or enciphered with another key; error, when given, receives why.
    RefPtr<Texture2D> addImage(const std::string& nameOrPath, std::string* error = nullptr);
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
};

} // namespace engine
