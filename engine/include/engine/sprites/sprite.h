#pragma once
// A textured quad: a whole texture, a rectangle of one, or a sprite frame of the atlas. Its
// content size is the picture's original (untrimmed) size and it is anchored at its centre.
// A sprite whose picture is missing is still a valid, empty node, so a screen never fails
// because of one absent picture.
#include <string>

#include "engine/render/blend.h"
#include "engine/scene/node.h"
#include "engine/sprites/flippable.h"
#include "engine/sprites/sprite_frame.h"

namespace engine {

// Where a picture name is looked up first. The other place is tried next, so a picture can live
// in the atlas or as a file without its callers knowing which.
enum class PictureLookup { FILE_FIRST, FRAME_FIRST };

// The picture as a frame (a loose file becomes a frame covering its whole texture). Null when
// neither place has it, with one log line per missing name for the whole run; a damaged file
// is reported by the texture cache instead.
RefPtr<SpriteFrame> findPicture(const std::string& name, PictureLookup order);

class Sprite : public Node, public BlendProtocol, public Flippable {
public:
    static RefPtr<Sprite> create();
    // The file, or else the sprite frame of that name.
    static RefPtr<Sprite> create(const std::string& fileName);
    static RefPtr<Sprite> create(const std::string& fileName, const Rect& rect);
    // The sprite frame, or else the file of that name.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    bool init() override;
    // Each returns false when the picture is missing; the sprite is then empty but usable.
    bool initWithFile(const std::string& fileName);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // Whether the sprite shows exactly this frame's picture.
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // A frame of what the sprite shows now; null for an empty sprite.
    RefPtr<SpriteFrame> getSpriteFrame() const;

    // Keeps the texture rectangle; set it too when the new texture has another size.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // An untrimmed, unrotated rectangle of the texture, in pixels; the content size follows it.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    // Where the trimmed picture sits against the centre of the untrimmed one (points, y up).
    const Vec2& getOffsetPosition() const { return offset_; }

    // Mirror the picture inside the content box, around its vertical or horizontal middle line.
    void setFlippedX(bool flipped) override { flippedX_ = flipped; }
    void setFlippedY(bool flipped) override { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

using SpritePtr = RefPtr<Sprite>;

} // namespace engine
