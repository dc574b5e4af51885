#include "engine/render/texture_cache.h"

#include <SDL.h>

#include "engine/io/file_utils.h"
#include "engine/render/image.h"
#include "platform/runtime.h"

namespace engine {

TextureCache& TextureCache::getInstance()
{
    auto& textures = Runtime::current().textures;
    if (!textures) textures.reset(new TextureCache());
    return *textures;
}

std::string TextureCache::keyFor(const std::string& nameOrPath) const
{
    if (textures_.count(nameOrPath)) return nameOrPath;
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(nameOrPath);
    return fullPath.empty() ? nameOrPath : fullPath;
}

RefPtr<Texture2D> TextureCache::addImage(const std::string& nameOrPath, std::string* error)
{
    const std::string key = keyFor(nameOrPath);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    if (auto it = prefetched_.find(key); it != prefetched_.end()) {
        std::optional<RgbaImage> decoded = it->second.get();
        prefetched_.erase(it);
        // A picture that did not decode there is loaded again here, which says why.
        if (decoded) {
            if (auto texture = Texture2D::create(std::move(*decoded))) return textures_[key] = texture;
        }
    }
    auto image = makeRef<Image>();
    if (!image->initWithImageFile(nameOrPath, error)) return nullptr;
    auto texture = Texture2D::create(image->takeRgbaImage());
    if (!texture && error) *error = "cannot be made into a texture";
    if (texture) textures_[key] = texture;
    return texture;
}

void TextureCache::prefetch(const std::vector<std::string>& namesOrPaths)
{
    for (const std::string& name : namesOrPaths) {
        const std::string key = keyFor(name);
        if (textures_.count(key) || prefetched_.count(key)) continue;
        // The file is read here: finding and reading it use the file utilities, which belong to
        // this thread, and the read is short beside the decoding.
        auto bytes = FileUtils::getInstance().getDataFromFile(name, FileKind::AtlasPage);
        if (!bytes) continue;
        prefetched_[key] = std::async(std::launch::async, [bytes = std::move(*bytes)] {
            auto decoded = decodeCommonPicture(bytes.data(), bytes.size());
            // SDL keeps an error text for every thread that failed a call; on a thread SDL did not
            // start it is freed only when told that the thread is done.
            SDL_TLSCleanup();
            return decoded;
        });
    }
}

RefPtr<Texture2D> TextureCache::addImage(const RgbaImage& image, const std::string& key)
{
    prefetched_.erase(key);
    auto texture = Texture2D::create(image);
    if (texture) textures_[key] = texture;
    return texture;
}

RefPtr<Texture2D> TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = textures_.find(keyFor(key));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    const std::string found = keyFor(key);
    textures_.erase(found);
    prefetched_.erase(found);
}

void TextureCache::removeTexture(Texture2D* texture)
{
    std::erase_if(textures_, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void TextureCache::removeAllTextures()
{
    textures_.clear();
    prefetched_.clear();
}

} // namespace engine
