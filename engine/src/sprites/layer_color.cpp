/*
 * Draws a rectangle the size of the node as two untextured triangles, in one colour or as a
 * gradient. LayerColor::draw asks cornerColors for four colours and leaves the blending between
 * them to the rasteriser; LayerGradient differs in how it works out those four. The plain layer
 * keeps its colour in the node's own colour and opacity, while the gradient keeps two colours of
 * its own and uses the node's as a tint.
 */
#include "engine/sprites/layer_color.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"

namespace engine {

namespace {

// Adding 127 before the division rounds to the nearest value, and a factor of 255 returns the
// channel unchanged.
uint8_t tint(uint8_t channel, uint8_t by) { return uint8_t((unsigned(channel) * by + 127) / 255); }

Color4B tinted(const Color4B& color, const Color3B& tintColor, uint8_t opacity)
{
    return {tint(color.r, tintColor.r), tint(color.g, tintColor.g), tint(color.b, tintColor.b), tint(color.a, opacity)};
}

Color4B mix(const Color4B& from, const Color4B& to, float t)
{
    // The difference is taken in float because it may be negative: from 200 to 100 at t 0.25 gives
    // 175.
    auto channel = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (float(b) - float(a)) * t)); };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

} // namespace

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height)
{
    auto layer = makeRef<LayerColor>();
    if (!layer->initWithColor(color, width, height)) return nullptr;
    return layer;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(width, height));
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::cornerColors(Color4B corners[4]) const
{
    std::fill(corners, corners + 4, Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The order is bottom-left, bottom-right, top-right, top-left, and cornerColors must fill the
    // array the same way.
    Color4B colors[4];
    cornerColors(colors);
    const Vertex vertices[4] = {
        {nodeToWorld.apply(Vec2(0, 0)), colors[0], Vec2(0, 1)},
        {nodeToWorld.apply(Vec2(size.width, 0)), colors[1], Vec2(1, 1)},
        {nodeToWorld.apply(Vec2(size.width, size.height)), colors[2], Vec2(1, 0)},
        {nodeToWorld.apply(Vec2(0, size.height)), colors[3], Vec2(0, 0)},
    };
    static constexpr uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(nullptr, vertices, 4, indices, 6, blend_);
}

RefPtr<LayerGradient> LayerGradient::create(const Color4B& start, const Color4B& end)
{
    return create(start, end, Vec2(0, -1));
}

RefPtr<LayerGradient> LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    auto layer = makeRef<LayerGradient>();
    if (!layer->initWithColor(start, end, direction)) return nullptr;
    return layer;
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    // Opaque white is the neutral tint, so start_ and end_ show unaltered at first. The size is
    // zero, so nothing is drawn until a content size is set.
    if (!LayerColor::initWithColor(Color4B(255, 255, 255, 255), 0, 0)) return false;
    start_ = start;
    end_ = end;
    direction_ = direction;
    return true;
}

void LayerGradient::cornerColors(Color4B corners[4]) const
{
    const Color4B start = tinted(start_, getDisplayedColor(), getDisplayedOpacity());
    const Color4B end = tinted(end_, getDisplayedColor(), getDisplayedOpacity());
    const float length = direction_.length();
    // Without a direction there is nothing to normalise, so the whole layer takes the start
    // colour.
    if (length == 0) {
        std::fill(corners, corners + 4, start);
        return;
    }
    // The colour is linear in the distance along the direction, which the rasteriser's
    // interpolation between corners then reproduces exactly inside the rectangle.
    const Size& size = getContentSize();
    const Vec2 along = direction_ / length;
    const Vec2 points[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    float reach[4];
    for (int i = 0; i < 4; ++i) reach[i] = points[i].x * along.x + points[i].y * along.y;
    const float lowest = *std::min_element(reach, reach + 4);
    const float span = *std::max_element(reach, reach + 4) - lowest;
    // For a 100 by 50 layer with direction (0, -1), reach is 0, 0, -50, -50, so t is 1 at the
    // bottom corners and 0 at the top: start above, end below. A zero span, as with an empty
    // layer, avoids the division.
    for (int i = 0; i < 4; ++i) corners[i] = mix(start, end, span > 0 ? (reach[i] - lowest) / span : 0.0f);
}

} // namespace engine
