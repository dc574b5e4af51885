// Which quads count as upright, and which pixels their edges cover.
#include "render/upright_quad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::findUprightQuad;

// Takes the fields in an order that is easy to read and puts them in SDL's order: position,
// colour, texture coordinate. Texture coordinates are fractions of the texture, so u = 0.25 on a
// width of 16 is texel 4.
SDL_Vertex corner(float x, float y, float u, float v, SDL_Color color = {255, 255, 255, 255})
{
    return {{x, y}, color, {u, v}};
}

// The corners of a 16 x 8 pixel quad at (10, 20) showing texels (4, 2)-(12, 6) of a 16 x 8
// texture: top-left, top-right, bottom-left, bottom-right.
struct Quad {
    SDL_Vertex tl = corner(10, 20, 0.25f, 0.25f);
    SDL_Vertex tr = corner(26, 20, 0.75f, 0.25f);
    SDL_Vertex bl = corner(10, 28, 0.25f, 0.75f);
    SDL_Vertex br = corner(26, 28, 0.75f, 0.75f);
};

// One quad and the expected answer. The quad is passed by value, so a case can bend its corners
// without touching another's, and the lambdas capture nothing, which lets them convert to a plain
// function pointer. The flip and wholeTexels values are not looked at when upright is false.
struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    // Changes the quad, then picks the six corners of its two triangles.
    std::vector<SDL_Vertex> (*triangles)(Quad);
    bool upright;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    bool wholeTexels = true;
};

class UprightQuadTest : public ::testing::TestWithParam<Case> {};

TEST_P(UprightQuadTest, RecognisesOnlyUprightQuadsWithAStraightPicture)
{
    const std::vector<SDL_Vertex> six = GetParam().triangles(Quad());
    ASSERT_EQ(six.size(), 6u);
    // The function gets a pointer to the first corner of each triangle, and the 16 x 8 texture
    // size turns fractions into texels.
    const auto quad = findUprightQuad(&six[0], &six[3], 16, 8);
    ASSERT_EQ(quad.has_value(), GetParam().upright);
    if (!quad) return;
    EXPECT_EQ(quad->sourceIsWhole, GetParam().wholeTexels);
    // A source that cuts through texels has no whole-number rectangle to compare.
    if (!quad->sourceIsWhole) return;
    EXPECT_EQ(quad->flip, GetParam().flip);
    EXPECT_EQ(quad->source.x, 4);
    EXPECT_EQ(quad->source.y, 2);
    EXPECT_EQ(quad->source.w, 8);
    EXPECT_EQ(quad->source.h, 4);
    // The source rectangle stays at texels 4 to 12 in either direction, while u0 belongs to the
    // left screen edge. Mirrored, that edge shows texel 12.
    const bool mirrored = quad->flip & SDL_FLIP_HORIZONTAL;
    EXPECT_FLOAT_EQ(quad->u0, mirrored ? 12 : 4) << "texels at the left edge";
    EXPECT_FLOAT_EQ(quad->x0, 10);
    EXPECT_FLOAT_EQ(quad->y1, 28);
}

const Case kCases[] = {
    {"BottomLeftToTopRightDiagonal", [](Quad q) { return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl}; }, true},
    {"TopLeftToBottomRightDiagonal", [](Quad q) { return std::vector{q.tl, q.tr, q.br, q.br, q.bl, q.tl}; }, true},
    {"MirroredLeftToRight",
     [](Quad q) {
         // Only the texture coordinates change sides; the positions stay, so the left edge now has
         // u = 0.75.
         std::swap(q.tl.tex_coord.x, q.tr.tex_coord.x);
         std::swap(q.bl.tex_coord.x, q.br.tex_coord.x);
         return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl};
     },
     true, SDL_FLIP_HORIZONTAL},
    {"UpsideDown",
     [](Quad q) {
         std::swap(q.tl.tex_coord.y, q.bl.tex_coord.y);
         std::swap(q.tr.tex_coord.y, q.br.tex_coord.y);
         return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl};
     },
     true, SDL_FLIP_VERTICAL},
    {"RotatedAtlasFrame",
     [](Quad q) {
         // The frame is stored turned a quarter: the picture's rows run down the texture.
         q.tl.tex_coord = {0.25f, 0.75f}, q.tr.tex_coord = {0.25f, 0.25f};
         // Along the top edge u stays 0.25 while v runs from 0.75 to 0.25. The outline is upright,
         // but no flip alone can produce that picture.
         q.bl.tex_coord = {0.75f, 0.75f}, q.br.tex_coord = {0.75f, 0.25f};
         return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl};
     },
     false},
    {"Skewed",
     [](Quad q) {
         // The top edge now runs from 10 to 29 and the bottom one from 10 to 26, so the right side
         // leans.
         q.tr.position.x += 3;
         return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl};
     },
     false},
    {"Turned",
     [](Quad q) {
         // Still a parallelogram, with sides (14, 6) and (-6, 8), but none of them is level or
         // vertical.
         q.tl.position = {14, 18}, q.tr.position = {28, 24}, q.bl.position = {8, 26}, q.br.position = {22, 32};
         return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl};
     },
     false},
    {"ColourGradient",
     [](Quad q) {
         // One red corner among white ones makes the colour vary across the quad.
         q.tl.color = {255, 0, 0, 255};
         return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl};
     },
     false},
    {"SameHalfTwice", [](Quad q) { return std::vector{q.bl, q.br, q.tr, q.tr, q.bl, q.br}; }, false},
    {"HalfTexelPicture",
     [](Quad q) {
         // 0.72 * 16 = 11.52, so the right edge falls inside a texel: the quad is upright, but its
         // source is not whole.
         q.tr.tex_coord.x = q.br.tex_coord.x = 0.72f;
         return std::vector{q.bl, q.br, q.tr, q.bl, q.tr, q.tl};
     },
     true, SDL_FLIP_NONE, false},
};

INSTANTIATE_TEST_SUITE_P(Quads, UprightQuadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& caseInfo) { return caseInfo.param.name; });

TEST(UprightQuad, EdgesLandOnThePixelsWhoseCentresTheyCover)
{
    // Two neighbouring tiles at a fractional position share an edge and must share its pixel.
    const SDL_Vertex left[6] = {corner(10.4f, 0, 0, 0), corner(58.4f, 0, 1, 0), corner(58.4f, 48, 1, 1),
                                corner(10.4f, 0, 0, 0), corner(58.4f, 48, 1, 1), corner(10.4f, 48, 0, 1)};
    const SDL_Vertex right[6] = {corner(58.4f, 0, 0, 0), corner(106.8f, 0, 1, 0), corner(106.8f, 48, 1, 1),
                                 corner(58.4f, 0, 0, 0), corner(106.8f, 48, 1, 1), corner(58.4f, 48, 0, 1)};
    const auto a = findUprightQuad(&left[0], &left[3], 40, 40);
    const auto b = findUprightQuad(&right[0], &right[3], 40, 40);
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(a->destination.x, 10);
    EXPECT_FLOAT_EQ(a->destination.x + a->destination.w, b->destination.x) << "no gap, no overlap";
    EXPECT_FLOAT_EQ(b->destination.x + b->destination.w, 107);
}

} // namespace
