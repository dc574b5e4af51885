/*
 * Clips triangles to a rectangle and cuts the result into small triangles. clipTriangle runs the
 * triangle through four half-plane passes, left, right, top and bottom, each working on the
 * polygon the previous one left. splitIntoSmallTriangles takes such a convex polygon as a fan and
 * halves long edges until the pieces are small enough. Position, colour and texture coordinates of
 * new corners all come from the same linear mix.
 */
#include "render/triangle_clip.h"

#include <cmath>

namespace engine {
namespace {

// Rounds to the nearest value instead of cutting off: halfway from 255 to 0 is 127.5, which gives
// 128. With t between 0 and 1 the result stays within a byte.
uint8_t mixChannel(uint8_t from, uint8_t to, float t)
{
    return static_cast<uint8_t>(std::lround(from + (float(to) - float(from)) * t));
}

SDL_Vertex mix(const SDL_Vertex& from, const SDL_Vertex& to, float t)
{
    SDL_Vertex v;
    v.position = {from.position.x + (to.position.x - from.position.x) * t,
                  from.position.y + (to.position.y - from.position.y) * t};
    v.color = {mixChannel(from.color.r, to.color.r, t), mixChannel(from.color.g, to.color.g, t),
               mixChannel(from.color.b, to.color.b, t), mixChannel(from.color.a, to.color.a, t)};
    v.tex_coord = {from.tex_coord.x + (to.tex_coord.x - from.tex_coord.x) * t,
                   from.tex_coord.y + (to.tex_coord.y - from.tex_coord.y) * t};
    return v;
}

// One Sutherland-Hodgman pass against the half-plane where distance(v) >= 0. A new corner is put
// exactly on the border (onBorder): SDL truncates positions to whole pixels, and a corner that
// rounding left a hair inside would lose the surface's last column or row.
template <class Distance, class OnBorder>
void clipAgainst(std::vector<SDL_Vertex>& polygon, std::vector<SDL_Vertex>& scratch, Distance distance,
                 OnBorder onBorder)
{
    scratch.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const SDL_Vertex& cur = polygon[i];
        const SDL_Vertex& next = polygon[(i + 1) % n];
        const float dc = distance(cur), dn = distance(next);
        if (dc >= 0) scratch.push_back(cur);
        // The two distances lie on different sides, so the divisor can't be zero and t stays
        // within 0 to 1. Distances of 3 and -1 give t = 0.75, three quarters of the way to next.
        if ((dc >= 0) != (dn >= 0)) {
            scratch.push_back(mix(cur, next, dc / (dc - dn)));
            onBorder(scratch.back().position);
        }
    }
    // The result moves into polygon, and the old storage becomes the scratch buffer of the next
    // pass.
    polygon.swap(scratch);
}

// Points on any of the four borders count as inside, as they do in clipAgainst.
bool pointInside(const SDL_FPoint& p, const SDL_FRect& r)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

float squaredLength(const SDL_FPoint& a, const SDL_FPoint& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Halves the longest edge and recurses into both halves, keeping the winding. With a limit of 8,
// the triangle (0,0), (8,0), (0,8) is too long only on its slanted edge; cutting that at (4,4)
// gives two triangles that pass. The depth bound allows at most 65536 pieces per triangle.
void splitTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float maxEdgeSquared,
                   std::vector<SDL_Vertex>& out, int depth)
{
    const float ab = squaredLength(a.position, b.position);
    const float bc = squaredLength(b.position, c.position);
    const float ca = squaredLength(c.position, a.position);
    // The depth bound keeps a degenerate or absurd triangle from splitting without end.
    if ((ab <= maxEdgeSquared && bc <= maxEdgeSquared && ca <= maxEdgeSquared) || depth >= 16) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    if (ab >= bc && ab >= ca) {
        const SDL_Vertex m = mix(a, b, 0.5f);
        splitTriangle(a, m, c, maxEdgeSquared, out, depth + 1);
        splitTriangle(m, b, c, maxEdgeSquared, out, depth + 1);
    } else if (bc >= ca) {
        const SDL_Vertex m = mix(b, c, 0.5f);
        splitTriangle(a, b, m, maxEdgeSquared, out, depth + 1);
        splitTriangle(a, m, c, maxEdgeSquared, out, depth + 1);
    } else {
        const SDL_Vertex m = mix(c, a, 0.5f);
        splitTriangle(a, b, m, maxEdgeSquared, out, depth + 1);
        splitTriangle(m, b, c, maxEdgeSquared, out, depth + 1);
    }
}

} // namespace

void splitIntoSmallTriangles(const std::vector<SDL_Vertex>& polygon, float maxEdge, std::vector<SDL_Vertex>& out)
{
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4. Writing k + 1 < size() avoids a
    // wrap-around on an empty polygon. The pieces are appended, so whatever out already holds
    // stays.
    for (size_t k = 1; k + 1 < polygon.size(); ++k)
        splitTriangle(polygon[0], polygon[k], polygon[k + 1], maxEdge * maxEdge, out, 0);
}

bool triangleInside(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_FRect& bounds)
{
    return pointInside(a.position, bounds) && pointInside(b.position, bounds) && pointInside(c.position, bounds);
}

void clipTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_FRect& bounds,
                  std::vector<SDL_Vertex>& polygon)
{
    polygon.assign({a, b, c});
    std::vector<SDL_Vertex> scratch;
    const float left = bounds.x, right = bounds.x + bounds.w, top = bounds.y, bottom = bounds.y + bounds.h;
    clipAgainst(
        polygon, scratch, [left](const SDL_Vertex& v) { return v.position.x - left; },
        [left](SDL_FPoint& p) { p.x = left; });
    if (polygon.empty()) return;
    clipAgainst(
        polygon, scratch, [right](const SDL_Vertex& v) { return right - v.position.x; },
        [right](SDL_FPoint& p) { p.x = right; });
    if (polygon.empty()) return;
    clipAgainst(
        polygon, scratch, [top](const SDL_Vertex& v) { return v.position.y - top; },
        [top](SDL_FPoint& p) { p.y = top; });
    if (polygon.empty()) return;
    clipAgainst(
        polygon, scratch, [bottom](const SDL_Vertex& v) { return bottom - v.position.y; },
        [bottom](SDL_FPoint& p) { p.y = bottom; });
    // The caller gets either an empty polygon or one with at least three corners.
    if (polygon.size() < 3) polygon.clear();
}

} // namespace engine
