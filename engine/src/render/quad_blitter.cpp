#include "render/quad_blitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    // Held within [lowest, highest], which are whole and not negative, the coordinate's floor is
    // its truncation: the same texel as floor-then-clamp, in a loop the compiler vectorises.
    const float low = float(lowest), high = float(highest);
    for (int p = first; p < last; ++p) {
        const float t = texel0 + (float(p) + 0.5f - edge0) * scale;
        out[size_t(p - first)] = int(std::clamp(t, low, high));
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

// How the texel columns of a blit run: one after another (a picture at its own width), each
// twice (at twice its width), or anyhow (any other stretch, or mirrored).
enum class ColumnPattern { CONTIGUOUS, DOUBLED, OTHER };

ColumnPattern patternOf(const std::vector<int>& columns)
{
    if (std::adjacent_find(columns.begin(), columns.end(), [](int a, int b) { return b != a + 1; }) == columns.end())
        return ColumnPattern::CONTIGUOUS;
    const int halfway = columns.size() > 1 && columns[1] != columns[0] ? 1 : 0;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != columns[0] + (int(i) + halfway) / 2)
            return ColumnPattern::OTHER;
    return ColumnPattern::DOUBLED;
}

// Texels of the row, as blendReadyPixels laid them out (colour × alpha), then tinted: colour
// by tint × tint alpha, alpha by tint alpha. Contiguous columns (a picture at its own width)
// are one copy, the whole of a still background drawn without blending.
void gatherRow(uint32_t* out, const uint32_t* row, const int* columns, int count, ColumnPattern pattern,
               SDL_Color tint)
{
    if (pattern == ColumnPattern::CONTIGUOUS) {
        std::memcpy(out, row + columns[0], size_t(count) * 4);
    } else if (pattern == ColumnPattern::DOUBLED) {
        // Each texel twice over, as the scrolling backgrounds are drawn; a cut may have left
        // only the second half of the first pair.
        const bool startsHalfway = count > 1 && columns[1] != columns[0];
        const uint32_t* texel = row + columns[0];
        int i = 0;
        if (startsHalfway) out[i++] = *texel++;
        const int pairs = (count - i) / 2;
        for (int k = 0; k < pairs; ++k) out[i + 2 * k] = out[i + 2 * k + 1] = texel[k];
        if ((count - i) % 2) out[count - 1] = texel[pairs];
    } else {
        for (int i = 0; i < count; ++i) out[i] = row[columns[i]];
    }
    if (tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255) return;
    if (tint.r == 255 && tint.g == 255 && tint.b == 255) {
        // Only faded, as the scrolling backgrounds are: every channel takes the same factor,
        // two channels to a word.
        const uint32_t alpha = tint.a;
        for (int i = 0; i < count; ++i) {
            const uint32_t texel = out[i];
            const uint32_t rb = div255Lanes((texel & 0x00ff00ffu) * alpha);
            const uint32_t ga = div255Lanes(((texel >> 8) & 0x00ff00ffu) * alpha);
            out[i] = rb | (ga << 8);
        }
        return;
    }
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

void blendReadyPixels(const uint8_t* rgba, int width, int height, std::vector<uint32_t>& out, TexelRounding rounding)
{
    out.resize(size_t(width) * size_t(height));
    const uint32_t half = rounding == TexelRounding::NEAREST ? 127 : 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = rgba + i * 4;
        const uint32_t a = p[3];
        uint32_t r = p[0], g = p[1], b = p[2];
        if (a < 255) r = (r * a + half) / 255, g = (g * a + half) / 255, b = (b * a + half) / 255;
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
        const bool untinted = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
        const ColumnPattern pattern = patternOf(columns);
        // An untinted picture at its own size, not mirrored, is blended straight from its rows.
        const bool straightRows = untinted && pattern == ColumnPattern::CONTIGUOUS && mode != BlitMode::NONE;
        uint32_t* previousOut = nullptr;
        for (size_t y = 0; y < rows.size(); ++y) {
            auto* out = reinterpret_cast<uint32_t*>(target.pixels + size_t(top + int(y)) * size_t(target.pitch)) + left;
            // A short row far from the last one misses the cache, and the blend then waits for
            // the pixels under it: asking for the next row now overlaps that wait with this row.
            if (y + 1 < rows.size()) {
                const auto* next = reinterpret_cast<const uint8_t*>(out) + target.pitch;
                for (int offset = 0; offset < count * 4; offset += 64) __builtin_prefetch(next + offset, 1);
            }
            const uint32_t* row = source.blendReady + size_t(rows[y]) * size_t(source.width);
            const uint32_t* texelsOfRow = row + columns.front();
            // A stretched picture shows each of its rows on several pixel rows in turn: the
            // gathered, tinted row is the same for all of them.
            const bool sameAsLast = y > 0 && rows[y] == rows[y - 1];
            if (mode == BlitMode::NONE) {
                if (sameAsLast) std::memcpy(out, previousOut, size_t(count) * 4);
                else gatherRow(out, row, columns.data(), count, pattern, tint);
                previousOut = out;
                continue;
            }
            if (!straightRows) {
                if (!sameAsLast) gatherRow(texels.data(), row, columns.data(), count, pattern, tint);
                texelsOfRow = texels.data();
            }
            if (mode == BlitMode::BLEND) blendWords(out, texelsOfRow, count);
            else addWords(out, texelsOfRow, count);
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
