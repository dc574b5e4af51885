#pragma once
// Recognises the two triangles of an upright quad (a sprite, a label, a colour layer, a slice of a
// nine-slice, a particle), so that the software renderer can copy it as one rectangle. SDL's
// software triangle rasteriser pays two 64-bit divides per pixel and needs big quads cut into
// pieces; its rectangle copy is a plain (or scaled) blit. Anything turned or skewed, a rotated
// atlas frame included, stays with the triangles.
#include <SDL.h>

#include <optional>

namespace engine {

struct UprightQuad {
    // The exact edges in pixels, and the texture coordinates in texels at each edge: u0 at x0,
    // u1 at x1, v0 at y0, v1 at y1. A mirrored quad has u1 < u0 (or v1 < v0).
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    SDL_Color color{255, 255, 255, 255};

    // The same as an SDL rectangle copy, valid when sourceIsWhole: the edges rounded to whole
    // pixels the way the triangle rasteriser covers pixel centres (neighbouring tiles meet
    // without a gap or an overlap), the texels as a whole rectangle, and the mirroring.
    bool sourceIsWhole = false;
    SDL_FRect destination{};
    SDL_Rect source{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
};

// The quad drawn by triangles (a, b, c) and (d, e, f), in surface pixels, when they are the two
// halves of one upright rectangle of one colour whose texture runs along its sides, on a texture
// of textureWidth x textureHeight; nothing otherwise.
std::optional<UprightQuad> findUprightQuad(const SDL_Vertex* first, const SDL_Vertex* second, int textureWidth,
                                           int textureHeight);

} // namespace engine
