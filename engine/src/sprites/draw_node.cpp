/*
 * Turns shapes such as rectangles, circles, thick segments and polygons into coloured triangles.
 * The shape methods end in addTriangle, directly or through addQuad, and so only append corners in
 * the node's own coordinates to triangles_. Drawing leaves that list alone, so a shape is added
 * once, not once per frame, and stays until clear. draw transforms the corners, applies the node's
 * displayed colour and opacity, and sends them to the renderer in batches.
 */
#include "engine/sprites/draw_node.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530717959f;
// Whole triangles that 16-bit indices can still address.
constexpr size_t kCornersPerBatch = 65535 / 3 * 3;

// Enough segments that a dot looks round at its size, without wasting triangles on small ones.
unsigned segmentsForRadius(float radius) { return std::clamp(unsigned(radius * 1.5f), 12u, 64u); }

// Clamping comes first so that values outside 0 to 1 cannot wrap around in the byte; 0.5 gives
// 127.5, which rounds to 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

RefPtr<DrawNode> DrawNode::create() { return createWith<DrawNode>(); }

void DrawNode::addTriangle(Vec2 a, Vec2 b, Vec2 c, const Color4F& color)
{
    triangles_.push_back({a, color});
    triangles_.push_back({b, color});
    triangles_.push_back({c, color});
}

// Corners must run around the outline, since the quad is split along the diagonal from a to c.
void DrawNode::addQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Color4F& color)
{
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    addQuad(origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y), color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color, float lineWidth)
{
    const float left = std::min(origin.x, destination.x), right = std::max(origin.x, destination.x);
    const float bottom = std::min(origin.y, destination.y), top = std::max(origin.y, destination.y);
    // The line grows inwards and stops at half the rectangle: a width of 10 with lineWidth 8 gives
    // side bands of 5 that meet in the middle instead of crossing.
    const float w = std::min(lineWidth, (right - left) * 0.5f), h = std::min(lineWidth, (top - bottom) * 0.5f);
    // Four bands that meet without overlapping, so a translucent border has even corners.
    drawSolidRect(Vec2(left, bottom), Vec2(right, bottom + h), color);
    drawSolidRect(Vec2(left, top - h), Vec2(right, top), color);
    drawSolidRect(Vec2(left, bottom + h), Vec2(left + w, top - h), color);
    drawSolidRect(Vec2(right - w, bottom + h), Vec2(right, top - h), color);
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color)
{
    drawSolidCircle(centre, radius, 0, segmentsForRadius(radius), color);
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned segments, const Color4F& color)
{
    if (radius <= 0 || segments < 3) return;
    Vec2 previous = centre + Vec2(std::cos(angle), std::sin(angle)) * radius;
    for (unsigned i = 1; i <= segments; ++i) {
        // Taking the angle from i, in radians, instead of adding up steps keeps rounding errors
        // from piling up. The last pass lands a full turn on and closes the disc.
        const float a = angle + kTwoPi * float(i) / float(segments);
        const Vec2 next = centre + Vec2(std::cos(a), std::sin(a)) * radius;
        addTriangle(centre, previous, next, color);
        previous = next;
    }
}

void DrawNode::drawCircle(const Vec2& centre, float radius, float angle, unsigned segments, const Color4F& color,
                          float lineWidth)
{
    if (radius <= 0 || segments < 3) return;
    // The ring lies inside radius; a lineWidth of radius or more puts the inner edge at zero and
    // fills the disc.
    const float inner = std::max(0.0f, radius - lineWidth);
    auto at = [&](unsigned i, float r) {
        const float a = angle + kTwoPi * float(i) / float(segments);
        return centre + Vec2(std::cos(a), std::sin(a)) * r;
    };
    for (unsigned i = 0; i < segments; ++i) addQuad(at(i, inner), at(i, radius), at(i + 1, radius), at(i + 1, inner), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    if (radius <= 0) return;
    const Vec2 along = to - from;
    const float length = along.length();
    // A zero-length segment has no direction to divide by, so it gets no body and its two caps
    // alone form a dot.
    if (length > 0) {
        // The direction turned a quarter left and scaled to radius: from (0, 0) to (10, 0) with
        // radius 2 this is (0, 2), a body 4 wide.
        const Vec2 normal = Vec2(-along.y, along.x) * (radius / length);
        addQuad(from + normal, from - normal, to - normal, to + normal, color);
    }
    // Half discs at both ends, facing away from the line, make the round caps.
    const float base = length > 0 ? std::atan2(along.y, along.x) : 0.0f;
    const unsigned halfSegments = std::max(3u, segmentsForRadius(radius) / 2);
    for (int end = 0; end < 2; ++end) {
        const Vec2 centre = end == 0 ? from : to;
        const float start = base + (end == 0 ? kTwoPi / 4 : -kTwoPi / 4);
        Vec2 previous = centre + Vec2(std::cos(start), std::sin(start)) * radius;
        for (unsigned i = 1; i <= halfSegments; ++i) {
            const float a = start + kTwoPi / 2 * float(i) / float(halfSegments);
            const Vec2 next = centre + Vec2(std::cos(a), std::sin(a)) * radius;
            addTriangle(centre, previous, next, color);
            previous = next;
        }
    }
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color)
{
    addTriangle(a, b, c, color);
}

// The fill is a fan from the first vertex, which suits convex outlines. The border is one
// round-capped segment per edge, centred on it, so half of borderWidth falls outside; the modulo
// joins the last vertex to the first.
void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border)
{
    if (!vertices || count < 3) return;
    if (fill.a > 0)
        for (int i = 1; i + 1 < count; ++i) addTriangle(vertices[0], vertices[i], vertices[i + 1], fill);
    if (borderWidth > 0 && border.a > 0)
        for (int i = 0; i < count; ++i) drawSegment(vertices[i], vertices[(i + 1) % count], borderWidth * 0.5f, border);
}

void DrawNode::clear() { triangles_.clear(); }

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (triangles_.empty()) return;
    const Color3B& tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    // Indices restart at zero in each batch: 90000 corners go out as 65535 and then 24465, with no
    // triangle cut in two.
    for (size_t first = 0; first < triangles_.size(); first += kCornersPerBatch) {
        const size_t count = std::min(kCornersPerBatch, triangles_.size() - first);
        // Both arrays are refilled for each batch, so the renderer must be done with them when
        // drawTriangles returns.
        vertices_.clear();
        indices_.clear();
        for (size_t i = 0; i < count; ++i) {
            const Corner& corner = triangles_[first + i];
            const Color4B color(toByte(corner.color.r * tint.r / 255.0f), toByte(corner.color.g * tint.g / 255.0f),
                                toByte(corner.color.b * tint.b / 255.0f), toByte(corner.color.a * opacity));
            vertices_.push_back({nodeToWorld.apply(corner.position), color, Vec2(0, 0)});
            indices_.push_back(uint16_t(i));
        }
        renderer.drawTriangles(nullptr, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()),
                               blend_);
    }
}

} // namespace engine
