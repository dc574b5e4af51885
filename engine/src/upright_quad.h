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
    // Whole pixels: the edges are rounded the way the triangle rasteriser covers pixel centres,
    // so neighbouring tiles meet without a gap or an overlap.
    SDL_FRect destination;
    // Texels of the texture, whole.
    SDL_Rect source;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color;
};

// The quad drawn by triangles (a, b, c) and (d, e, f), in surface pixels, when they are the two
// halves of one upright rectangle of one colour whose texture runs along its sides over whole
// texels of a texture of textureWidth x textureHeight; nothing otherwise.
std::optional<UprightQuad> findUprightQuad(const SDL_Vertex* first, const SDL_Vertex* second, int textureWidth,
                                           int textureHeight);

} // namespace engine
