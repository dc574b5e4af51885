#pragma once
// Plain coloured rectangles covering their content size: a flat colour, or a gradient. Like
// every layer, the position places the layer's lower-left corner.
#include "engine/render/blend.h"
#include "engine/scene/node.h"

namespace engine {

class LayerColor : public Node, public BlendProtocol {
public:
    // The colour's alpha becomes the layer's opacity.
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    // The colour of each corner: bottom-left, bottom-right, top-right, top-left.
    virtual void cornerColors(Color4B corners[4]) const;

private:
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

// Runs from the start colour to the end colour along a direction: the start colour fills the
// corner furthest against the direction, the end colour the corner furthest along it, so a
// vector (0, -1) goes from the top edge down to the bottom edge. The node's colour and opacity
// tint both ends.
class LayerGradient : public LayerColor {
public:
    static RefPtr<LayerGradient> create(const Color4B& start, const Color4B& end);
    static RefPtr<LayerGradient> create(const Color4B& start, const Color4B& end, const Vec2& direction);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction);

    void setStartColor(const Color3B& color) { start_ = Color4B(color, start_.a); }
    void setEndColor(const Color3B& color) { end_ = Color4B(color, end_.a); }
    void setStartOpacity(uint8_t opacity) { start_.a = opacity; }
    void setEndOpacity(uint8_t opacity) { end_.a = opacity; }
    Color4B getStartColor() const { return start_; }
    Color4B getEndColor() const { return end_; }
    // A zero vector shows the start colour alone.
    void setVector(const Vec2& direction) { direction_ = direction; }
    const Vec2& getVector() const { return direction_; }

protected:
    void cornerColors(Color4B corners[4]) const override;

private:
    Color4B start_, end_;
    Vec2 direction_{0, -1};
};

} // namespace engine
