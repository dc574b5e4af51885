#include "render/quad_blitter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// The pixel edge a quad edge at x ends on (pixels whose centre lies inside are covered), kept
// within the range of an int however far off the surface the quad lies.
int pixelEdge(float x) { return int(std::clamp(std::ceil(x - 0.5f), -1e8f, 1e8f)); }

// SDL's blend arithmetic divides by 255 and drops the fraction.
inline unsigned mul255(unsigned a, unsigned b) { return a * b / 255; }

// The texel under the centre of each pixel from `first` to `last` (exclusive), along one axis.
void mapAxis(int first, int last, float edge0, float edge1, float texel0, float texel1, int size,
             std::vector<int>& out)
{
    out.resize(size_t(std::max(0, last - first)));
    const float scale = (texel1 - texel0) / (edge1 - edge0);
    // A frame of an atlas never shows its neighbours, even where rounding would reach them.
    const int lowest = int(std::clamp(std::floor(std::min(texel0, texel1)), 0.0f, float(size - 1)));
    const int highest = int(std::clamp(std::ceil(std::max(texel0, texel1)) - 1, float(lowest), float(size - 1)));
    for (int p = first; p < last; ++p) {
        const float t = texel0 + (float(p) + 0.5f - edge0) * scale;
        out[size_t(p - first)] = int(std::clamp(std::floor(t), float(lowest), float(highest)));
    }
}

template <BlitMode Mode>
void blendRow(uint8_t* out, const uint8_t* row, const int* columns, int count, bool premultiply, SDL_Color mod)
{
    const bool modulate = mod.r != 255 || mod.g != 255 || mod.b != 255 || mod.a != 255;
    for (int i = 0; i < count; ++i) {
        const uint8_t* s = row + size_t(columns[i]) * 4;
        unsigned r = s[0], g = s[1], b = s[2], a = s[3];
        if (premultiply) {
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
        }
        if (modulate) {
            r = mul255(r, mod.r);
            g = mul255(g, mod.g);
            b = mul255(b, mod.b);
            a = mul255(a, mod.a);
        }
        uint8_t* d = out + size_t(i) * 4; // B, G, R, A
        if constexpr (Mode == BlitMode::NONE) {
            d[0] = uint8_t(b), d[1] = uint8_t(g), d[2] = uint8_t(r), d[3] = uint8_t(a);
            continue;
        }
        if constexpr (Mode == BlitMode::BLEND || Mode == BlitMode::ADD) {
            if (a < 255) r = mul255(r, a), g = mul255(g, a), b = mul255(b, a);
        }
        if constexpr (Mode == BlitMode::BLEND) {
            const unsigned keep = 255 - a;
            d[0] = uint8_t(b + mul255(keep, d[0]));
            d[1] = uint8_t(g + mul255(keep, d[1]));
            d[2] = uint8_t(r + mul255(keep, d[2]));
            d[3] = uint8_t(a + mul255(keep, d[3]));
        } else if constexpr (Mode == BlitMode::ADD) {
            d[0] = uint8_t(std::min(255u, b + d[0]));
            d[1] = uint8_t(std::min(255u, g + d[1]));
            d[2] = uint8_t(std::min(255u, r + d[2]));
        } else if constexpr (Mode == BlitMode::MOD) {
            d[0] = uint8_t(mul255(b, d[0]));
            d[1] = uint8_t(mul255(g, d[1]));
            d[2] = uint8_t(mul255(r, d[2]));
        } else if constexpr (Mode == BlitMode::MUL) {
            const unsigned keep = 255 - a;
            d[0] = uint8_t(std::min(255u, (b * d[0] + d[0] * keep) / 255));
            d[1] = uint8_t(std::min(255u, (g * d[1] + d[1] * keep) / 255));
            d[2] = uint8_t(std::min(255u, (r * d[2] + d[2] * keep) / 255));
            d[3] = uint8_t(std::min(255u, (a * d[3] + d[3] * keep) / 255));
        }
    }
}

// floor(x / 255) in each 16-bit lane of x, exact for x up to 255 × 255.
inline uint32_t div255Lanes(uint32_t x)
{
    const uint32_t plusOne = x + 0x00010001u;
    return ((plusOne + ((plusOne >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// floor(x / 255) for x up to 255 × 255, in 16-bit arithmetic the vectoriser takes.
inline uint16_t div255Short(uint16_t x)
{
    const uint16_t plusOne = uint16_t(x + 1);
    return uint16_t((plusOne + (plusOne >> 8)) >> 8);
}

// Texels of the row, as blendReadyPixels laid them out (colour × alpha), then tinted: colour
// by tint × tint alpha, alpha by tint alpha.
void gatherRow(uint32_t* out, const uint32_t* row, const int* columns, int count, SDL_Color tint)
{
    for (int i = 0; i < count; ++i) out[i] = row[columns[i]];
    if (tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255) return;
    const uint16_t factors[4] = {uint16_t(mul255(tint.b, tint.a)), uint16_t(mul255(tint.g, tint.a)),
                                 uint16_t(mul255(tint.r, tint.a)), tint.a};
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            bytes[i * 4 + c] = uint8_t(div255Short(uint16_t(bytes[i * 4 + c] * factors[c])));
}

// Plain word arithmetic, two channels to a word, so that the compiler runs it on many pixels
// at once.
void blendWords(uint32_t* out, const uint32_t* source, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i], d = out[i], keep = 255 - (s >> 24);
        const uint32_t rb = div255Lanes((d & 0x00ff00ffu) * keep);
        const uint32_t ga = div255Lanes(((d >> 8) & 0x00ff00ffu) * keep);
        out[i] = s + (rb | (ga << 8));
    }
}

void addWords(uint32_t* out, const uint32_t* source, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i], d = out[i];
        const uint32_t rb = (s & 0x00ff00ffu) + (d & 0x00ff00ffu);
        const uint32_t g = ((s >> 8) & 0xffu) + ((d >> 8) & 0xffu);
        // A lane past 255 saturates.
        const uint32_t rbSaturated = (rb | (((rb >> 8) & 0x00010001u) * 0xffu)) & 0x00ff00ffu;
        const uint32_t gSaturated = (g | ((g >> 8) * 0xffu)) & 0xffu;
        out[i] = rbSaturated | (gSaturated << 8) | (d & 0xff000000u);
    }
}

template <BlitMode Mode>
void blitRows(const BlitTarget& target, const BlitSource& source, const SDL_Color& color, int left,
              const std::vector<int>& columns, int top, const std::vector<int>& rows)
{
    const int count = int(columns.size());
    for (size_t y = 0; y < rows.size(); ++y) {
        uint8_t* out = target.pixels + size_t(top + int(y)) * size_t(target.pitch) + size_t(left) * 4;
        const uint8_t* row = source.rgba + size_t(rows[y]) * size_t(source.width) * 4;
        blendRow<Mode>(out, row, columns.data(), count, source.premultiply, color);
    }
}

} // namespace

void blendReadyPixels(const uint8_t* rgba, int width, int height, std::vector<uint32_t>& out)
{
    out.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = rgba + i * 4;
        const uint32_t a = p[3];
        uint32_t r = p[0], g = p[1], b = p[2];
        if (a < 255) r = mul255(r, a), g = mul255(g, a), b = mul255(b, a);
        out[i] = b | (g << 8) | (r << 16) | (a << 24);
    }
}

void blitQuad(const BlitTarget& target, const SDL_Rect& clip, const BlitSource& source, const QuadMapping& quad,
              BlitMode mode)
{
    if (!target.pixels || !source.rgba || source.width <= 0 || source.height <= 0) return;
    if (!(quad.x0 < quad.x1) || !(quad.y0 < quad.y1)) return;
    const int left = std::max(pixelEdge(quad.x0), std::max(clip.x, 0));
    const int right = std::min(pixelEdge(quad.x1), std::min(clip.x + clip.w, target.width));
    const int top = std::max(pixelEdge(quad.y0), std::max(clip.y, 0));
    const int bottom = std::min(pixelEdge(quad.y1), std::min(clip.y + clip.h, target.height));
    if (left >= right || top >= bottom) return;

    static thread_local std::vector<int> columns, rows;
    mapAxis(left, right, quad.x0, quad.x1, quad.u0, quad.u1, source.width, columns);
    mapAxis(top, bottom, quad.y0, quad.y1, quad.v0, quad.v1, source.height, rows);
    if (source.blendReady && (mode == BlitMode::BLEND || mode == BlitMode::ADD || mode == BlitMode::NONE)) {
        static thread_local std::vector<uint32_t> texels;
        texels.resize(columns.size());
        const int count = int(columns.size());
        const SDL_Color& tint = quad.color;
        // An untinted picture at its own size, not mirrored, is blended straight from its rows.
        const bool straightRows =
            tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255 && mode != BlitMode::NONE &&
            std::adjacent_find(columns.begin(), columns.end(), [](int a, int b) { return b != a + 1; }) ==
                columns.end();
        for (size_t y = 0; y < rows.size(); ++y) {
            auto* out = reinterpret_cast<uint32_t*>(target.pixels + size_t(top + int(y)) * size_t(target.pitch)) + left;
            const uint32_t* row = source.blendReady + size_t(rows[y]) * size_t(source.width);
            const uint32_t* texelsOfRow = row + columns.front();
            if (!straightRows) {
                gatherRow(mode == BlitMode::NONE ? out : texels.data(), row, columns.data(), count, tint);
                texelsOfRow = texels.data();
            }
            if (mode == BlitMode::BLEND) blendWords(out, texelsOfRow, count);
            else if (mode == BlitMode::ADD) addWords(out, texelsOfRow, count);
        }
        return;
    }
    switch (mode) {
    case BlitMode::NONE: blitRows<BlitMode::NONE>(target, source, quad.color, left, columns, top, rows); break;
    case BlitMode::BLEND: blitRows<BlitMode::BLEND>(target, source, quad.color, left, columns, top, rows); break;
    case BlitMode::ADD: blitRows<BlitMode::ADD>(target, source, quad.color, left, columns, top, rows); break;
    case BlitMode::MOD: blitRows<BlitMode::MOD>(target, source, quad.color, left, columns, top, rows); break;
    case BlitMode::MUL: blitRows<BlitMode::MUL>(target, source, quad.color, left, columns, top, rows); break;
    }
}

} // namespace engine
