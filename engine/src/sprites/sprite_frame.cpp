/*
 * Describes a picture as a region of a texture, with its rotation, trim offset and untrimmed size,
 * and maps picture points to texture coordinates.
 */
#include "engine/sprites/sprite_frame.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect)
{
    return create(texture, rect, false, Vec2(), rect.size);
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                        const Size& originalSize)
{
    return createWith<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize)
{
    // A frame without a texture is refused, so draw code can dereference the texture of an
    // initialised frame.
    if (!texture) return false;
    texture_ = RefPtr<Texture2D>::share(texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

// p counts from the upright picture's top-left. For a rotated 30 by 40 picture at (10, 20), the
// region is 40 wide and 30 high: p (0, 0) maps to (50, 20), its top right, and p (0, 40) to (10,
// 20).
Vec2 textureCoordinateOf(const Texture2D& texture, const Rect& rect, bool rotated, Vec2 p)
{
    const float w = float(texture.getWidth()), h = float(texture.getHeight());
    if (w <= 0 || h <= 0) return {};
    // Turned a quarter clockwise: the picture's left column is the region's top row, and its
    // top row is the region's right column.
    const Vec2 inTexture = rotated ? Vec2(rect.origin.x + rect.size.height - p.y, rect.origin.y + p.x)
                                   : Vec2(rect.origin.x + p.x, rect.origin.y + p.y);
    return {inTexture.x / w, inTexture.y / h};
}

} // namespace engine
