#pragma once
// One picture inside a texture (usually the shared atlas). The rect is in texture pixels with
// the picture's own width and height; a rotated picture lies turned a quarter clockwise in the
// texture, so it covers rect.height × rect.width there. A trimmed picture lost its transparent
// border when packed: offset moves the kept part from the centre of the original picture (in
// points, y up) and originalSize is the picture before trimming.
#include <string>

#include "engine/ref.h"
#include "engine/render/texture.h"
#include "engine/scene/geometry.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(Texture2D* texture, const Rect& rect);
    static RefPtr<SpriteFrame> create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                      const Size& originalSize);
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

using SpriteFramePtr = RefPtr<SpriteFrame>;

// Texture coordinate (0..1) of a point of a picture, given in pixels from the picture's top-left
// corner as it is shown (before any rotation in the texture).
Vec2 textureCoordinateOf(const Texture2D& texture, const Rect& rect, bool rotated, Vec2 pointFromTopLeft);

} // namespace engine
