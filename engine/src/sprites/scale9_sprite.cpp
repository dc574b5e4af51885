/*
 * Draws a picture stretched to the node's content size while its borders keep their size, by
 * cutting it into three by three patches. The factories find or build a SpriteFrame and pass it
 * through makeWith to initWithSpriteFrame, which stores it, works out the four borders and takes
 * the picture's size as content size. draw then cuts both picture and content at those borders and
 * pairs the cuts up in a grid of 16 shared vertices.
 */
#include "engine/sprites/scale9_sprite.h"

#include <algorithm>
#include <tuple>

#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_batch_node.h"

namespace engine {

namespace {

// Border sizes along one axis of the picture: a zero-length centre means the middle third, and
// borders that do not fit are cut back to the picture.
std::pair<float, float> bordersAlong(float pictureLength, float centreStart, float centreLength)
{
    // A picture length of 30 with a centre from 10, 8 long, gives borders of 10 and 12; without a
    // centre both are 10. If the centre starts at 40, the first border takes all 30 and leaves 0
    // for the second.
    if (centreLength <= 0) return {pictureLength / 3, pictureLength / 3};
    const float before = std::clamp(centreStart, 0.0f, pictureLength);
    const float after = std::clamp(pictureLength - centreStart - centreLength, 0.0f, pictureLength - before);
    return {before, after};
}

// The three spans of one axis of the content: the borders at full size when they fit, else
// shrunk together to share the length.
void splitAlong(float length, float before, float after, float cuts[4])
{
    const float borders = before + after;
    // With length 12 and borders 10 and 14, k is 0.5 and the cuts are 0, 5, 5, 12: the centre
    // vanishes and the borders never overlap.
    const float k = borders > length && borders > 0 ? length / borders : 1.0f;
    cuts[0] = 0;
    cuts[1] = before * k;
    cuts[2] = length - after * k;
    cuts[3] = length;
}

RefPtr<SpriteFrame> frameOfTexture(Texture2D* texture, const Rect& rect)
{
    if (!texture) return nullptr;
    // A rectangle without area stands for the whole texture.
    const bool whole = rect.size.width <= 0 || rect.size.height <= 0;
    return SpriteFrame::create(texture, whole ? Rect(Vec2(), texture->getContentSize()) : rect);
}

RefPtr<Scale9Sprite> makeWith(SpriteFrame* frame, const Rect& capInsets)
{
    auto sprite = makeRef<Scale9Sprite>();
    // The result is ignored on purpose of the return value: with no frame the caller still gets a
    // sprite, which draws nothing.
    sprite->initWithSpriteFrame(frame, capInsets);
    return sprite;
}

} // namespace

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& fileOrFrameName, const Rect& capInsets)
{
    // The temporary reference lives to the end of the full expression, so the raw pointer stays
    // valid throughout makeWith.
    return makeWith(findPicture(fileOrFrameName, PictureLookup::FILE_FIRST).get(), capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& fileName, const Rect& rect, const Rect& capInsets)
{
    auto texture = TextureCache::getInstance().addImage(fileName);
    return makeWith(frameOfTexture(texture.get(), rect).get(), capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets)
{
    return makeWith(findPicture(frameName, PictureLookup::FRAME_FIRST).get(), capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    return makeWith(frame, capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithBatchNode(SpriteBatchNode* batch, const Rect& rect,
                                                       const Rect& capInsets)
{
    // The batch only lends its texture here; the sprite is not added to it.
    return makeWith(frameOfTexture(batch ? batch->getTexture() : nullptr, rect).get(), capInsets);
}

bool Scale9Sprite::init()
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    init();
    if (!frame) return false;
    // The frame has to be stored first, because setCapInsets and getOriginalSize both measure it.
    frame_ = RefPtr<SpriteFrame>::share(frame);
    setCapInsets(capInsets);
    setContentSize(getOriginalSize());
    return true;
}

// Swaps the picture alone: borders and content size stay as they were, and null keeps the current
// frame.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (frame) frame_ = RefPtr<SpriteFrame>::share(frame);
}

// capInsets is the stretchable centre, measured from the picture's top-left. Only the resulting
// borders are stored, so getCapInsets returns the resolved centre: an empty rectangle on a 30 by
// 30 picture reads back as (10, 10, 10, 10).
void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    const Size picture = frame_ ? frame_->getRect().size : Size();
    std::tie(left_, right_) = bordersAlong(picture.width, capInsets.origin.x, capInsets.size.width);
    std::tie(top_, bottom_) = bordersAlong(picture.height, capInsets.origin.y, capInsets.size.height);
}

Rect Scale9Sprite::getCapInsets() const
{
    const Size picture = frame_ ? frame_->getRect().size : Size();
    return Rect(left_, top_, picture.width - left_ - right_, picture.height - top_ - bottom_);
}

Size Scale9Sprite::getOriginalSize() const
{
    return frame_ ? frame_->getRect().size : Size();
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& size = getContentSize();
    if (!frame_ || size.width <= 0 || size.height <= 0) return;
    const Rect& rect = frame_->getRect();
    const Texture2D& texture = *frame_->getTexture();

    // Picture cuts from its top-left; content cuts from the node's bottom-left, y up.
    const float pictureX[4] = {0, left_, rect.size.width - right_, rect.size.width};
    const float pictureY[4] = {0, top_, rect.size.height - bottom_, rect.size.height};
    float contentX[4], contentY[4];
    splitAlong(size.width, left_, right_, contentX);
    // Content runs upwards, so the bottom border comes first here, while pictureY starts with the
    // top one. With height 100, top 10 and bottom 20 the cuts are 0, 20, 90, 100, and row 1 pairs
    // picture y 10 with content y 90.
    splitAlong(size.height, bottom_, top_, contentY);

    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    Vertex vertices[16];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Row 0 is the top of the picture and thus the top of the content.
            Vertex& v = vertices[row * 4 + column];
            v.position = nodeToWorld.apply(Vec2(contentX[column], contentY[3 - row]));
            v.color = color;
            v.texCoord = textureCoordinateOf(texture, rect, frame_->isRotated(), Vec2(pictureX[column], pictureY[row]));
        }
    }
    uint16_t indices[54];
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const uint16_t topLeft = uint16_t(row * 4 + column);
            const uint16_t topRight = uint16_t(topLeft + 1), bottomLeft = uint16_t(topLeft + 4);
            const uint16_t bottomRight = uint16_t(topLeft + 5);
            // Two triangles per patch, sharing the diagonal from bottom left to top right; nine
            // patches of six fill the 54 indices.
            for (uint16_t index : {bottomLeft, bottomRight, topRight, bottomLeft, topRight, topLeft}) indices[n++] = index;
        }
    }
    renderer.drawTriangles(frame_->getTexture(), vertices, 16, indices, n, blend_);
}

} // namespace engine
