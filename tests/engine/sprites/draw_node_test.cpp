// The draw node: the shapes it fills and how it batches them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/sprites/draw_node.h"
#include "../recording_renderer.h"

namespace {

using engine::Color4F;
using engine::DrawNode;
using engine::Vec2;

// Covered area of everything drawn, counting overlaps twice, in world units.
float drawnArea(const testing_support::RecordingRenderer& renderer)
{
    float area = 0;
    // Each index triple is one triangle, whose area is half the absolute cross product of two of
    // its sides. Taking the absolute value makes the winding irrelevant, so triangles facing
    // opposite ways cannot cancel out.
    for (const auto& draw : renderer.draws)
        for (size_t i = 0; i + 2 < draw.indices.size(); i += 3) {
            Vec2 a = draw.vertices[draw.indices[i]].position, b = draw.vertices[draw.indices[i + 1]].position,
                 c = draw.vertices[draw.indices[i + 2]].position;
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
    return area;
}

struct ShapeCase {
    const char* name;
    std::function<void(DrawNode&)> draw;
    float expectedArea;
    // A fraction of the expected area. Round shapes get 3% because triangles only approximate a
    // circle, straight ones 1%.
    float tolerance;
};

TEST(DrawNode, ShapesCoverTheirArea)
{
    const Color4F white{1, 1, 1, 1};
    const float pi = 3.14159265f;
    // Outlines lie inside the given shape. The 2-wide border of a 100 × 50 rectangle leaves 96 ×
    // 46 open, so it covers 584, and the 4-wide ring of radius 30 runs inwards to 26, hence 900 -
    // 676. A segment of radius 5 is a 100 × 10 bar plus two half discs, about 1079.
    const ShapeCase cases[] = {
        {"solid rect", [&](DrawNode& n) { n.drawSolidRect(Vec2(10, 10), Vec2(110, 60), white); }, 5000, 0.01f},
        {"rect border", [&](DrawNode& n) { n.drawRect(Vec2(0, 0), Vec2(100, 50), white, 2); }, 5000 - 96 * 46, 0.01f},
        {"dot", [&](DrawNode& n) { n.drawDot(Vec2(50, 50), 20, white); }, pi * 400, 0.03f},
        {"circle ring", [&](DrawNode& n) { n.drawCircle(Vec2(0, 0), 30, 0, 64, white, 4); }, pi * (900 - 676), 0.03f},
        {"segment", [&](DrawNode& n) { n.drawSegment(Vec2(0, 0), Vec2(100, 0), 5, white); }, 1000 + pi * 25, 0.03f},
        {"triangle", [&](DrawNode& n) { n.drawTriangle(Vec2(0, 0), Vec2(40, 0), Vec2(0, 30), white); }, 600, 0.01f},
        {"polygon", [&](DrawNode& n) {
             const Vec2 square[] = {Vec2(0, 0), Vec2(40, 0), Vec2(40, 40), Vec2(0, 40)};
             n.drawPolygon(square, 4, white, 0, white);
         }, 1600, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = DrawNode::create();
        c.draw(*node);
        testing_support::RecordingRenderer renderer;
        node->visit(renderer, engine::AffineTransform::identity());
        // The check has to stop the test here, since the next line reads the first draw.
        ASSERT_EQ(renderer.draws.size(), 1u);
        EXPECT_EQ(renderer.draws[0].texture, nullptr);
        EXPECT_NEAR(drawnArea(renderer), c.expectedArea, c.expectedArea * c.tolerance);
    }
}

TEST(DrawNode, EverythingGoesOutInOneUntexturedDrawUntilCleared)
{
    auto parent = engine::Node::create();
    parent->setCascadeOpacityEnabled(true);
    // 51 of 255 is a fifth, and cascading passes it to the child. The red square's full alpha
    // becomes 51, and the dot's 0.5 becomes 0.1, which is 25.5 and rounds to 26.
    parent->setOpacity(51);
    auto node = DrawNode::create();
    node->setPosition(100, 200);
    parent->addChild(node);
    node->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F{1, 0, 0, 1});
    node->drawDot(Vec2(50, 50), 5, Color4F{0, 0, 1, 0.5f});

    testing_support::RecordingRenderer renderer;
    parent->visit(renderer, engine::AffineTransform::identity());
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& draw = renderer.draws[0];
    EXPECT_EQ(int(draw.indices.size()), node->getTriangleCount() * 3);
    // Positions arrive already transformed, so the square's corner at (0, 0) shows the node's
    // offset. The first vertex belongs to the square and the last to the dot because shapes keep
    // the order in which they were drawn.
    EXPECT_EQ(draw.vertices[0].position, Vec2(100, 200));
    EXPECT_EQ(draw.vertices[0].color, engine::Color4B(255, 0, 0, 51));
    EXPECT_EQ(draw.vertices.back().color, engine::Color4B(0, 0, 255, 26));

    node->clear();
    // Starts a new frame so that the final check sees only what the visit after clear() adds.
    renderer.beginFrame();
    parent->visit(renderer, engine::AffineTransform::identity());
    EXPECT_TRUE(renderer.draws.empty());
}

TEST(DrawNode, ManyShapesSplitIntoBatchesSixteenBitIndicesCanAddress)
{
    auto node = DrawNode::create();
    // At four vertices each the rectangles need 80,000, more than the 65,536 a 16-bit index can
    // tell apart, so one draw cannot hold them.
    for (int i = 0; i < 20000; ++i) node->drawSolidRect(Vec2(0, 0), Vec2(1, 1), Color4F{1, 1, 1, 1});
    testing_support::RecordingRenderer renderer;
    node->visit(renderer, engine::AffineTransform::identity());
    ASSERT_EQ(renderer.draws.size(), 2u);
    size_t triangles = 0;
    for (const auto& draw : renderer.draws) {
        triangles += draw.indices.size() / 3;
        // Indices must count from the start of their own draw's vertices, not from the start of
        // the whole shape list.
        for (uint16_t index : draw.indices) ASSERT_LT(index, draw.vertices.size());
    }
    // Two triangles for each of 20,000 rectangles: none lost or repeated where the batches split.
    EXPECT_EQ(triangles, 40000u);
}

} // namespace
