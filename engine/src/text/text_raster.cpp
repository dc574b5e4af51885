/*
 * Builds the picture of a text from three layers of coverage: letters, outline and glow.
 * rasterizeText() scales the layout's pen positions to picture pixels, stamps each glyph's mask
 * into a CoveragePlane for the fill and, with an outline face, into a second one, and derives the
 * glow by blurring the two together. Only then is colour applied, pixel by pixel from the bottom
 * layer up, and the result converted from premultiplied to straight alpha.
 */
#include "text/text_raster.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace engine {
namespace {

// One glyph's coverage as the font renderer draws it: the surface's left edge lies xStart pixels
// left of the pen, its top edge on the line's top.
struct GlyphMask {
    // Both stay 0 when rendering fails, and stamp() then draws nothing.
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

GlyphMask renderGlyph(TTF_Font* font, char32_t codepoint)
{
    GlyphMask mask;
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, Uint32(codepoint), SDL_Color{255, 255, 255, 255});
    if (!rendered) return mask;
    // RGBA32 puts alpha in the fourth byte on either byte order, so the loop below can read row[x
    // * 4 + 3]. The glyph's white does not matter, as only alpha is used.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return mask;
    SDL_LockSurface(surface);
    mask.width = surface->w;
    mask.height = surface->h;
    mask.coverage.resize(size_t(mask.width) * size_t(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
        for (int x = 0; x < mask.width; ++x) mask.coverage[size_t(y) * size_t(mask.width) + size_t(x)] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

int glyphXStart(TTF_Font* font, char32_t codepoint)
{
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, Uint32(codepoint), &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
    // A glyph reaching left of its pen has a negative minx: -2 gives 2, and the caller moves the
    // mask 2 pixels left so the pen stays put.
    return std::max(0, -minx);
}

// A coverage plane the size of the picture; overlapping letters (tight kerning) combine like
// layers of paint rather than adding up past full.
class CoveragePlane {
public:
    CoveragePlane(int width, int height) : width_(width), height_(height), values_(size_t(width) * size_t(height), 0.0f) {}

    void stamp(const GlyphMask& mask, int left, int top)
    {
        for (int y = 0; y < mask.height; ++y) {
            int py = top + y;
            if (py < 0 || py >= height_) continue;
            for (int x = 0; x < mask.width; ++x) {
                int px = left + x;
                if (px < 0 || px >= width_) continue;
                float g = mask.coverage[size_t(y) * size_t(mask.width) + size_t(x)] / 255.0f;
                float& v = at(px, py);
                // Two half-covered stamps give 0.5 + 0.5 * 0.5 = 0.75, and the value never passes
                // 1.
                v = g + v * (1.0f - g);
            }
        }
    }

    float& at(int x, int y) { return values_[size_t(y) * size_t(width_) + size_t(x)]; }
    float at(int x, int y) const { return values_[size_t(y) * size_t(width_) + size_t(x)]; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    std::vector<float> values_;
};

// A running-sum box blur along one axis; two passes per axis come close to a gaussian halo.
void boxBlur(CoveragePlane& plane, int radius, bool horizontal)
{
    int length = horizontal ? plane.width() : plane.height();
    int lines = horizontal ? plane.height() : plane.width();
    // The line is copied first, because cells are overwritten while their old values are still to
    // leave the sum.
    std::vector<float> source(static_cast<size_t>(length));
    // Cells beyond the edge count as 0 and the divisor stays the same, so coverage fades at the
    // border. With radius 1 a lone 1 becomes 1/3 in three neighbouring cells.
    float norm = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        auto cell = [&](int i) -> float& { return horizontal ? plane.at(i, line) : plane.at(line, i); };
        for (int i = 0; i < length; ++i) source[size_t(i)] = cell(i);
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length) sum += source[size_t(i)];
        for (int i = 0; i < length; ++i) {
            cell(i) = sum * norm;
            // After cell i is written the window moves on by one, so the cost per cell does not
            // grow with the radius.
            int leaving = i - radius, entering = i + radius + 1;
            if (leaving >= 0) sum -= source[size_t(leaving)];
            if (entering < length) sum += source[size_t(entering)];
        }
    }
}

// Blurs the larger of fill and outline coverage at each pixel, so the halo follows the outer edge
// of the letters. Two passes spread it up to twice the radius.
CoveragePlane glowPlane(const CoveragePlane& fill, const CoveragePlane* outline, int radius)
{
    CoveragePlane glow(fill.width(), fill.height());
    for (int y = 0; y < fill.height(); ++y)
        for (int x = 0; x < fill.width(); ++x) glow.at(x, y) = std::max(fill.at(x, y), outline ? outline->at(x, y) : 0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(glow, radius, true);
        boxBlur(glow, radius, false);
    }
    // A blurred stroke is faint; lift it so the halo reads at a glance.
    for (int y = 0; y < glow.height(); ++y)
        for (int x = 0; x < glow.width(); ++x) glow.at(x, y) = std::min(1.0f, glow.at(x, y) * 2.0f);
    return glow;
}

struct PremultipliedPixel {
    float r = 0, g = 0, b = 0, a = 0;
    void paintOver(const Color4B& color, float coverage)
    {
        // Source-over on premultiplied values: half-covered white over opaque black gives r = 0.5
        // and a = 1.
        float alpha = coverage * color.a / 255.0f;
        r = color.r / 255.0f * alpha + r * (1 - alpha);
        g = color.g / 255.0f * alpha + g * (1 - alpha);
        b = color.b / 255.0f * alpha + b * (1 - alpha);
        a = alpha + a * (1 - alpha);
    }
};

uint8_t toByte(float v) { return uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }

} // namespace

// Whole eighths with a floor of 2: size 24 gives 3, size 10 gives 2. Label derives both its margin
// and the scaled radius from this, so they change together.
int glowRadiusForSize(int pixelSize) { return std::max(2, pixelSize / 8); }

RgbaImage rasterizeText(TTF_Font* fillFont, TTF_Font* outlineFont, const TextLayout& layout, const TextBox& box,
                        const TextStyle& style)
{
    RgbaImage image;
    const float scale = box.scale;
    image.width = int(std::ceil((box.width + 2.0f * float(box.margin)) * scale));
    image.height = int(std::ceil((box.height + 2.0f * float(box.margin)) * scale));
    if (image.width <= 0 || image.height <= 0) return image;
    auto pixels = [scale](float designUnits) { return int(std::lround(designUnits * scale)); };

    // The layout's outline is in design units, the style's in pixels of this picture.
    const int outline = outlineFont ? style.outlineWidth : 0;
    // Back to design units to match the line widths: 3 pixels at scale 1.5 are 2 units.
    const float layoutOutline = outline / scale;
    CoveragePlane fill(image.width, image.height);
    CoveragePlane outlined(outlineFont ? image.width : 0, outlineFont ? image.height : 0);
    std::map<char32_t, GlyphMask> fillMasks, outlineMasks;
    // Each code point is rendered once per picture and face. Map nodes do not move, so the
    // returned reference survives later insertions.
    auto maskOf = [](std::map<char32_t, GlyphMask>& masks, TTF_Font* font, char32_t c) -> const GlyphMask& {
        auto it = masks.find(c);
        if (it == masks.end()) it = masks.emplace(c, renderGlyph(font, c)).first;
        return it->second;
    };

    const float blockHeight = float(layout.height()) + 2 * layoutOutline;
    // floor keeps the offset on whole design units. A block of 30 in a box of 40 starts 5 below
    // the margin at vFactor 0.5; one taller than the box gets a negative offset and is cut off by
    // stamp() where it leaves the picture.
    const float blockTop = float(box.margin) + std::floor((box.height - blockHeight) * box.vFactor);
    for (size_t row = 0; row < layout.lines.size(); ++row) {
        const TextLine& line = layout.lines[row];
        const float lineLeft = float(box.margin) + std::floor((box.width - (float(line.width) + 2 * layoutOutline)) * box.hFactor);
        const int top = pixels(blockTop + float(row) * float(layout.lineHeight)) + outline;
        for (const PlacedGlyph& glyph : line.glyphs) {
            if (glyph.codepoint == U' ') continue;
            const int left = pixels(lineLeft + float(glyph.penX)) + outline - glyphXStart(fillFont, glyph.codepoint);
            fill.stamp(maskOf(fillMasks, fillFont, glyph.codepoint), left, top);
            // The outlined face draws every letter grown by the outline on each side.
            if (outlineFont) outlined.stamp(maskOf(outlineMasks, outlineFont, glyph.codepoint), left - outline, top - outline);
        }
    }

    const CoveragePlane* outlinePlane = outlineFont ? &outlined : nullptr;
    const bool glows = style.glowRadius > 0;
    CoveragePlane glow = glows ? glowPlane(fill, outlinePlane, style.glowRadius) : CoveragePlane(0, 0);
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            PremultipliedPixel pixel;
            if (glows) pixel.paintOver(style.glowColor, glow.at(x, y));
            if (outlinePlane) pixel.paintOver(style.outlineColor, outlined.at(x, y));
            pixel.paintOver(style.fillColor, fill.at(x, y));
            uint8_t* out = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            // Dividing by alpha undoes the premultiplication; a fully transparent pixel has
            // nothing to divide by and keeps the zeros from resize().
            if (pixel.a > 0) {
                out[0] = toByte(pixel.r / pixel.a);
                out[1] = toByte(pixel.g / pixel.a);
                out[2] = toByte(pixel.b / pixel.a);
            }
            out[3] = toByte(pixel.a);
        }
    }
    return image;
}

} // namespace engine
