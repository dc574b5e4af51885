#pragma once
// Untextured shapes in one node: rectangles, dots and circles, thick segments and polygons. Each
// call adds triangles in the node's own space; everything is drawn in one renderer call (split
// only past the 16-bit index range) until clear(). For busy indicators and debug views.
#include <vector>

#include "engine/render/blend.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace engine {

class DrawNode : public Node, public BlendProtocol {
public:
    static RefPtr<DrawNode> create();

    // origin and destination are opposite corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The border alone, lineWidth points wide, inside the corners.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color, float lineWidth = 1);
    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    // angle (radians) turns the first of the segments, which matters for small counts.
    void drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned segments, const Color4F& color);
    void drawCircle(const Vec2& centre, float radius, float angle, unsigned segments, const Color4F& color,
                    float lineWidth = 1);
    // A line 2 * radius thick with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color) { drawSegment(from, to, 0.5f, color); }
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    // A convex polygon filled with fill (skipped when fully transparent) and outlined with a
    // border borderWidth points wide (none when 0).
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fill, float borderWidth, const Color4F& border)
    {
        drawPolygon(vertices.data(), int(vertices.size()), fill, borderWidth, border);
    }
    void clear();

    // Triangles recorded so far.
    int getTriangleCount() const { return int(triangles_.size() / 3); }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Corner {
        Vec2 position;
        Color4F color;
    };
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, const Color4F& color);
    void addQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Color4F& color);

    std::vector<Corner> triangles_; // three corners per triangle
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::vector<Vertex> vertices_;  // reused between frames
    std::vector<uint16_t> indices_;
};

using DrawNodePtr = RefPtr<DrawNode>;

} // namespace engine
