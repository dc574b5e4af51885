#pragma once
// Draws node trees into a picture of its own instead of the screen: for screen captures, baked
// effects and saved images. One design unit is one pixel of the picture. The picture starts
// transparent and keeps what was drawn until it is cleared; its sprite (a child, centred on the
// node's origin like any sprite) shows the latest result.
//
//     auto target = RenderTexture::create(64, 64);
//     node->visit(target->begin(), AffineTransform::identity());
//     target->end();
#include <memory>
#include <string>

#include "engine/render/render_backend.h"
#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"

namespace engine {

class RenderTexture : public Node {
public:
    // Null (after one log line) for a size the off-screen surface cannot take.
    static RefPtr<RenderTexture> create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);

    // Starts drawing on top of what the picture holds; draw through the returned renderer.
    Renderer& begin();
    Renderer& beginWithClear(const Color4B& color);
    // Finishes drawing and updates the texture (and so the sprite).
    void end();
    void clear(const Color4B& color);

    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const { return texture_.get(); }
    // A copy of the picture, straight alpha, top row first.
    RgbaImage newImage() const;
    // A PNG file; a relative name lands in the writable directory. False after one log line.
    bool saveToFile(const std::string& fileName) const;

private:
    std::unique_ptr<RenderBackend> target_;
    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
};

} // namespace engine
