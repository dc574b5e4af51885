/*
 * Shows one rectangular region of a texture as a node, and resolves picture names to frames. The
 * factories go through an init method to setTexture and setTextureRect, which hold the state that
 * draw reads: texture, region, rotation, trim offset and content size. A frame is copied into that
 * state rather than kept, and getSpriteFrame builds a new one from it. When a picture is missing
 * the factories still return a sprite, which draws nothing until it gets a texture and a region.
 */
#include "engine/sprites/sprite.h"

#include <set>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace engine {

namespace {

// Frame of a whole texture, or null when there is no such file or it could not be read.
RefPtr<SpriteFrame> frameOfFile(const std::string& name, bool* fileExists)
{
    *fileExists = FileUtils::getInstance().isFileExist(name);
    if (!*fileExists) return nullptr;
    auto texture = TextureCache::getInstance().addImage(name);
    if (!texture) return nullptr;
    return SpriteFrame::create(texture.get(), Rect(Vec2(), texture->getContentSize()));
}

} // namespace

// FRAME_FIRST falls back to a file when no frame has the name. FILE_FIRST tries the frames only if
// the file does not exist, so a file that exists but cannot be read gives null and is not hidden
// by a frame of the same name.
RefPtr<SpriteFrame> findPicture(const std::string& name, PictureLookup order)
{
    static std::set<std::string> reportedMissing;
    bool fileExists = false;
    RefPtr<SpriteFrame> frame;
    if (order == PictureLookup::FRAME_FIRST) {
        // The silent lookup is used because the file may still be found; a miss in both places is
        // logged below, once per name.
        frame = SpriteFrameCache::getInstance().findSpriteFrame(name);
        if (!frame) frame = frameOfFile(name, &fileExists);
    } else {
        frame = frameOfFile(name, &fileExists);
        if (!frame && !fileExists) frame = SpriteFrameCache::getInstance().findSpriteFrame(name);
    }
    if (!frame && !fileExists && reportedMissing.insert(name).second)
        log("Sprite: no picture file or sprite frame \"%s\"", name.c_str());
    return frame;
}

RefPtr<Sprite> Sprite::create()
{
    return createWith<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& fileName)
{
    auto sprite = makeRef<Sprite>();
    sprite->initWithFile(fileName);
    return sprite;
}

RefPtr<Sprite> Sprite::create(const std::string& fileName, const Rect& rect)
{
    auto sprite = makeRef<Sprite>();
    // Run here as well so that the sprite has its centre anchor even when the image fails to load.
    sprite->init();
    if (auto texture = TextureCache::getInstance().addImage(fileName)) sprite->initWithTexture(texture, rect);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName)
{
    auto sprite = makeRef<Sprite>();
    sprite->initWithSpriteFrameName(frameName);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    auto sprite = makeRef<Sprite>();
    sprite->initWithSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture)
{
    auto sprite = makeRef<Sprite>();
    sprite->initWithTexture(texture, texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto sprite = makeRef<Sprite>();
    sprite->initWithTexture(texture, rect, rotated);
    return sprite;
}

bool Sprite::init()
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& fileName)
{
    return initWithSpriteFrame(findPicture(fileName, PictureLookup::FILE_FIRST).get());
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName)
{
    return initWithSpriteFrame(findPicture(frameName, PictureLookup::FRAME_FIRST).get());
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    // Comes before the null check, so a sprite without a frame is still an initialised node.
    init();
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

// With a null texture the region and content size are still set although the result is false, so a
// later setTexture is enough to show the picture.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    init();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return texture != nullptr;
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // Must follow setTextureRect, which resets the offset to zero.
    offset_ = frame->getOffset();
}

void Sprite::setSpriteFrame(const std::string& frameName)
{
    // A missing name is logged by the cache, and the null that comes back leaves the current
    // picture in place.
    auto frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    setSpriteFrame(frame.get());
}

// Compares what is shown, not which frame object it came from; the untrimmed size is not part of
// the test.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rotated_ && frame->getOffset() == offset_;
}

RefPtr<SpriteFrame> Sprite::getSpriteFrame() const
{
    if (!texture_) return nullptr;
    // The content size goes in as the original size, so a sprite resized by hand yields a frame of
    // that size.
    return SpriteFrame::create(texture_.get(), rect_, rotated_, offset_, getContentSize());
}

void Sprite::setTexture(Texture2D* texture)
{
    texture_ = RefPtr<Texture2D>::share(texture);
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

// rect gives the picture's upright width and height even when it is stored rotated, and
// untrimmedSize becomes the node's content size.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    rect_ = rect;
    rotated_ = rotated;
    offset_ = Vec2();
    setContentSize(untrimmedSize);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const Size& box = getContentSize();
    const float w = rect_.size.width, h = rect_.size.height;
    // The trimmed region is centred in the box and then shifted: a 60 by 40 region in a 100 by 80
    // box with offset (5, -10) starts at 20 + 5 = 25 and 20 - 10 = 10. Flipped in x, its edges 25
    // and 85 move to 75 and 15.
    const float left = (box.width - w) * 0.5f + offset_.x;
    const float bottom = (box.height - h) * 0.5f + offset_.y;
    // Flipping mirrors the whole picture inside the box, offset included.
    auto place = [&](float x, float y) {
        if (flippedX_) x = box.width - x;
        if (flippedY_) y = box.height - y;
        return nodeToWorld.apply(Vec2(x, y));
    };
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // Picture coordinates count down from the top, so the bottom corners take h. Flipping moves
    // only the positions, never the texture coordinates.
    const Vertex vertices[4] = {
        {place(left, bottom), color, textureCoordinateOf(*texture_, rect_, rotated_, Vec2(0, h))},
        {place(left + w, bottom), color, textureCoordinateOf(*texture_, rect_, rotated_, Vec2(w, h))},
        {place(left + w, bottom + h), color, textureCoordinateOf(*texture_, rect_, rotated_, Vec2(w, 0))},
        {place(left, bottom + h), color, textureCoordinateOf(*texture_, rect_, rotated_, Vec2(0, 0))},
    };
    static constexpr uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(texture_.get(), vertices, 4, indices, 6, blend_);
}

} // namespace engine
