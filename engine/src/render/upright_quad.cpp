#include "render/upright_quad.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool sameColor(const SDL_Color& a, const SDL_Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool samePoint(const SDL_FPoint& a, const SDL_FPoint& b) { return a.x == b.x && a.y == b.y; }

// A texture coordinate times the texture size, when it falls on a texel border.
std::optional<int> wholeTexel(float coordinate, int size)
{
    const float texel = coordinate * float(size);
    const float whole = std::round(texel);
    if (std::fabs(texel - whole) > 1e-3f) return std::nullopt;
    return int(whole);
}

// The pixel edge a quad edge at x ends on: pixels whose centre lies inside are covered. Kept
// within the range of an int, which the copy converts it to.
float pixelEdge(float x) { return std::clamp(std::ceil(x - 0.5f), -1e8f, 1e8f); }

} // namespace

std::optional<UprightQuad> findUprightQuad(const SDL_Vertex* first, const SDL_Vertex* second, int textureWidth,
                                           int textureHeight)
{
    if (textureWidth <= 0 || textureHeight <= 0) return std::nullopt;
    const SDL_Vertex* all[6] = {&first[0], &first[1], &first[2], &second[0], &second[1], &second[2]};
    const SDL_FPoint& p0 = first[0].position;
    float x0 = p0.x, x1 = p0.x, y0 = p0.y, y1 = p0.y;
    for (const SDL_Vertex* v : all) {
        if (!sameColor(v->color, first[0].color)) return std::nullopt;
        x0 = std::fmin(x0, v->position.x), x1 = std::fmax(x1, v->position.x);
        y0 = std::fmin(y0, v->position.y), y1 = std::fmax(y1, v->position.y);
    }
    if (!(x0 < x1) || !(y0 < y1)) return std::nullopt;

    // Every corner on the rectangle's corners, and each coordinate of the texture fixed by one
    // coordinate of the position: then the quad is upright and its picture is not turned.
    float uAt[2] = {NAN, NAN}, vAt[2] = {NAN, NAN};
    for (const SDL_Vertex* v : all) {
        const bool left = v->position.x == x0, top = v->position.y == y0;
        if (!left && v->position.x != x1) return std::nullopt;
        if (!top && v->position.y != y1) return std::nullopt;
        float& u = uAt[left ? 0 : 1];
        float& w = vAt[top ? 0 : 1];
        if (std::isnan(u)) u = v->tex_coord.x;
        if (std::isnan(w)) w = v->tex_coord.y;
        if (u != v->tex_coord.x || w != v->tex_coord.y) return std::nullopt;
    }
    if (std::isnan(uAt[1]) || std::isnan(vAt[1]) || uAt[0] == uAt[1] || vAt[0] == vAt[1]) return std::nullopt;

    // The two triangles must be the two halves: each has three corners, and the two corners they
    // share lie on a diagonal. (Two copies of one half would pass every test above.)
    int shared = 0;
    const SDL_FPoint* sharedPoints[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (samePoint(first[i].position, first[(i + 1) % 3].position)) return std::nullopt;
        if (samePoint(second[i].position, second[(i + 1) % 3].position)) return std::nullopt;
        for (int k = 0; k < 3; ++k)
            if (samePoint(first[i].position, second[k].position) && shared < 3)
                sharedPoints[shared++] = &first[i].position;
    }
    if (shared != 2 || sharedPoints[0]->x == sharedPoints[1]->x || sharedPoints[0]->y == sharedPoints[1]->y)
        return std::nullopt;

    UprightQuad quad;
    quad.x0 = x0, quad.x1 = x1, quad.y0 = y0, quad.y1 = y1;
    quad.u0 = uAt[0] * float(textureWidth), quad.u1 = uAt[1] * float(textureWidth);
    quad.v0 = vAt[0] * float(textureHeight), quad.v1 = vAt[1] * float(textureHeight);
    quad.color = first[0].color;

    const auto u0 = wholeTexel(std::fmin(uAt[0], uAt[1]), textureWidth);
    const auto u1 = wholeTexel(std::fmax(uAt[0], uAt[1]), textureWidth);
    const auto v0 = wholeTexel(std::fmin(vAt[0], vAt[1]), textureHeight);
    const auto v1 = wholeTexel(std::fmax(vAt[0], vAt[1]), textureHeight);
    quad.sourceIsWhole =
        u0 && u1 && v0 && v1 && *u0 >= 0 && *v0 >= 0 && *u1 <= textureWidth && *v1 <= textureHeight;
    if (!quad.sourceIsWhole) return quad;
    const float left = pixelEdge(x0), right = pixelEdge(x1), top = pixelEdge(y0), bottom = pixelEdge(y1);
    quad.destination = {left, top, right - left, bottom - top};
    quad.source = {*u0, *v0, *u1 - *u0, *v1 - *v0};
    quad.flip = SDL_RendererFlip((uAt[0] > uAt[1] ? SDL_FLIP_HORIZONTAL : 0) |
                                 (vAt[0] > vAt[1] ? SDL_FLIP_VERTICAL : 0));
    return quad;
}

} // namespace engine
