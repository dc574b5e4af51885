#include "engine/render/texture_cache.h"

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
    auto image = makeRef<Image>();
    if (!image->initWithImageFile(nameOrPath, error)) return nullptr;
    auto texture = Texture2D::create(image->takeRgbaImage());
    if (!texture && error) *error = "cannot be made into a texture";
    if (texture) textures_[key] = texture;
    return texture;
}

RefPtr<Texture2D> TextureCache::addImage(const RgbaImage& image, const std::string& key)
{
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
    textures_.erase(keyFor(key));
}

void TextureCache::removeTexture(Texture2D* texture)
{
    std::erase_if(textures_, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void TextureCache::removeAllTextures()
{
    textures_.clear();
}

} // namespace engine
