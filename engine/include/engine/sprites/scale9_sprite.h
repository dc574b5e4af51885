#pragma once
// A nine-slice sprite: the picture is cut by two vertical and two horizontal lines into corners,
// edges and a centre. Drawn at any content size, the corners keep their size, the edges stretch
// along their length and the centre stretches both ways, so a frame keeps its rounded corners.
//
// Cap insets are the centre rectangle, in picture pixels from the picture's top-left corner: a
// rectangle (40, 46, 1, 1) keeps a left border of 40 and a top border of 46, and everything past
// column 41 and row 47 becomes the right and bottom borders. A centre of zero width (or height)
// means the middle third of the picture along that axis. When the content is smaller than two
// borders together, both borders shrink in proportion and the centre vanishes.
// A trimmed atlas frame is sliced as the kept part alone.
#include <string>

#include "engine/render/blend.h"
#include "engine/scene/node.h"
#include "engine/sprites/sprite_frame.h"

namespace engine {

class SpriteBatchNode;

class Scale9Sprite : public Node, public BlendProtocol {
public:
    // The file, or else the sprite frame of that name. Like a sprite, a nine-slice of a missing
    // picture is a valid, empty node.
    static RefPtr<Scale9Sprite> create(const std::string& fileOrFrameName, const Rect& capInsets);
    // A rectangle of the file's texture (the zero rectangle: the whole picture).
    static RefPtr<Scale9Sprite> create(const std::string& fileName, const Rect& rect, const Rect& capInsets);
    // The sprite frame, or else the file of that name.
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets);
    static RefPtr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    // A rectangle (zero: all) of the batch's texture.
    static RefPtr<Scale9Sprite> createWithBatchNode(SpriteBatchNode* batch, const Rect& rect, const Rect& capInsets);

    bool init() override;
    // False for a null frame; the node is then empty but usable. The content size becomes the
    // picture's size.
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    // Another picture with the same insets and content size.
    void setSpriteFrame(SpriteFrame* frame);

    void setCapInsets(const Rect& capInsets);
    Rect getCapInsets() const;
    void setInsetLeft(float inset) { left_ = inset; }
    void setInsetTop(float inset) { top_ = inset; }
    void setInsetRight(float inset) { right_ = inset; }
    void setInsetBottom(float inset) { bottom_ = inset; }
    float getInsetLeft() const { return left_; }
    float getInsetTop() const { return top_; }
    float getInsetRight() const { return right_; }
    float getInsetBottom() const { return bottom_; }

    // The picture's own size, whatever the content size.
    Size getOriginalSize() const;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<SpriteFrame> frame_;
    float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace engine
