#pragma once
// A picture ready to draw. The pixels stay in memory in straight alpha (so pixel reads and render
// textures see what the artist painted); each renderer makes its own device copy when it first
// draws the texture and refreshes it after updatePixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ref.h"
#include "engine/render/texture_container.h"
#include "engine/scene/geometry.h"

namespace engine {

// A renderer's device copy of a texture, owned by the texture so that it goes when the texture does.
class BackendTexture {
public:
    virtual ~BackendTexture() = default;
    // True once its renderer is gone; such copies are dropped when another one is added, so a
    // texture drawn into many short-lived render textures does not collect them.
    virtual bool isOrphaned() const = 0;
    uint32_t uploadedVersion = 0;
};

class Texture2D : public Ref {
public:
    // Null for an empty or inconsistent image (wrong byte count); the image is copied.
    static RefPtr<Texture2D> create(const RgbaImage& image);
    static RefPtr<Texture2D> create(RgbaImage&& image);
    bool init(RgbaImage image);

    int getWidth() const { return pixels_.width; }
    int getHeight() const { return pixels_.height; }
    Size getContentSize() const { return Size(float(pixels_.width), float(pixels_.height)); }
    // Straight alpha, rows top to bottom.
    const RgbaImage& getPixels() const { return pixels_; }
    // Replaces the pixels (same rules as create); device copies are refreshed on their next draw.
    bool updatePixels(RgbaImage image);
    // Grows on every pixel change; a device copy older than this is stale.
    uint32_t getVersion() const { return version_; }

    // Nearest-neighbour sampling, for pixel art that must stay crisp when scaled.
    void setAliasTexParameters() { aliased_ = true; }
    void setAntiAliasTexParameters() { aliased_ = false; }
    bool isAliased() const { return aliased_; }

    // Device copies, one per renderer, keyed by the renderer's unique id.
    BackendTexture* getBackendTexture(uint64_t rendererId) const;
    void setBackendTexture(uint64_t rendererId, std::unique_ptr<BackendTexture> copy);

private:
    RgbaImage pixels_;
    uint32_t version_ = 1;
    bool aliased_ = false;
    std::vector<std::pair<uint64_t, std::unique_ptr<BackendTexture>>> backendCopies_;
};

using Texture2DPtr = RefPtr<Texture2D>;

} // namespace engine
