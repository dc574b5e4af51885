#pragma once
// Our own copy of an upright quad onto a 32-bit surface, for the software renderer. SDL's
// rectangle copy cuts a stretched picture at a clip edge by rounding the source to whole
// texels, and its stretched blend blitters go pixel by pixel through a general loop; this one
// maps every covered pixel centre to its texel exactly, however the quad is cut, and keeps
// the per-pixel work to a few integer operations the compiler can vectorise.
//
// The blend arithmetic is SDL's own (the same rounding), so a quad copied here and one drawn as
// triangles by SDL look the same.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

// Bytes B, G, R, A per pixel (SDL's ARGB8888 and XRGB8888 on a little-endian machine), colour
// already multiplied by alpha.
struct BlitTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Straight-alpha R, G, B, A texels, top row first; premultiply asks for colour × alpha.
// blendReady, when given, is the same picture as blendReadyPixels made it; the normal blend,
// the additive one and the plain copy then run as word arithmetic over whole rows.
struct BlitSource {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    bool premultiply = false;
    const uint32_t* blendReady = nullptr;
};

// How colour × alpha is rounded: down, the way SDL's blend rounds, or to the nearest, the way
// the premultiplied copy a plain copy shows was made.
enum class TexelRounding { DOWN, NEAREST };

// Texels as the blitter takes them: B, G, R, A words with colour × alpha. The normal and the
// additive blend want them rounded DOWN, the plain copy NEAREST.
void blendReadyPixels(const uint8_t* rgba, int width, int height, std::vector<uint32_t>& out,
                      TexelRounding rounding = TexelRounding::DOWN);

enum class BlitMode { NONE, BLEND, ADD, MOD, MUL };

// Where the quad lies in pixels (edges, fractional) and what it shows in texels: u0 at x0, u1
// at x1, v0 at y0, v1 at y1 (u1 < u0 mirrors). Every texel colour is multiplied by color.
struct QuadMapping {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    SDL_Color color{255, 255, 255, 255};
};

// Draws the pixels whose centres the quad covers, inside clip.
void blitQuad(const BlitTarget& target, const SDL_Rect& clip, const BlitSource& source, const QuadMapping& quad,
              BlitMode mode);

} // namespace engine
