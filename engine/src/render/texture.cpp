/*
 * Keeps the pixels of a texture beside one backend copy per renderer id. First-time setup in init
 * and later replacement both go through updatePixels, which checks the image before taking it
 * over, while the backend copies are looked up and stored separately.
 */
#include "engine/render/texture.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

namespace {

bool isConsistent(const RgbaImage& image)
{
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == size_t(image.width) * size_t(image.height) * 4;
}

} // namespace

RefPtr<Texture2D> Texture2D::create(const RgbaImage& image)
{
    return createWith<Texture2D>(image);
}

RefPtr<Texture2D> Texture2D::create(RgbaImage&& image)
{
    return createWith<Texture2D>(std::move(image));
}

bool Texture2D::init(RgbaImage image)
{
    return updatePixels(std::move(image));
}

bool Texture2D::updatePixels(RgbaImage image)
{
    if (!isConsistent(image)) {
        log("Texture2D: refused a %dx%d image with %zu bytes", image.width, image.height, image.rgba.size());
        return false;
    }
    pixels_ = std::move(image);
    // A refused image leaves the old pixels and version as they were. An accepted one does not
    // touch backendCopies_, so here only the version shows that the pixels changed.
    ++version_;
    return true;
}

BackendTexture* Texture2D::getBackendTexture(uint64_t rendererId) const
{
    auto it = std::find_if(backendCopies_.begin(), backendCopies_.end(),
                           [rendererId](const auto& entry) { return entry.first == rendererId; });
    return it == backendCopies_.end() ? nullptr : it->second.get();
}

void Texture2D::setBackendTexture(uint64_t rendererId, std::unique_ptr<BackendTexture> copy)
{
    auto it = std::find_if(backendCopies_.begin(), backendCopies_.end(),
                           [rendererId](const auto& entry) { return entry.first == rendererId; });
    if (it != backendCopies_.end()) {
        if (copy) it->second = std::move(copy);
        else backendCopies_.erase(it);
    } else if (copy) {
        // Orphaned copies are dropped only when a new renderer id is added. Every entry can be
        // dereferenced because a null copy erases its entry or is ignored, and is never stored.
        std::erase_if(backendCopies_, [](const auto& entry) { return entry.second->isOrphaned(); });
        backendCopies_.emplace_back(rendererId, std::move(copy));
    }
}

} // namespace engine
