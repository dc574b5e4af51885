/*
 * Turns UTF-8 into code points and those into lines of glyphs with pen positions. layoutText()
 * splits the text at newlines and hands each paragraph to wrapParagraph(), which asks fittingEnd()
 * how far a line may run and placeLine() to put the glyphs down. Both walk the pen by the same
 * sums of kerning, extra spacing and advance, and must stay in step, or a line measured as fitting
 * would come out wider.
 */
#include "text/text_layout.h"

#include <algorithm>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct GlyphMetrics {
    TTF_Font* font;
    int advance(char32_t c) const
    {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        // A glyph the face cannot measure takes no room instead of stopping the layout.
        if (TTF_GlyphMetrics32(font, Uint32(c), &minx, &maxx, &miny, &maxy, &adv) != 0) return 0;
        return adv;
    }
    int kerning(char32_t previous, char32_t c) const
    {
        return TTF_GetFontKerningSizeGlyphs32(font, Uint32(previous), Uint32(c));
    }
};

// Places text[begin, end) on one line.
TextLine placeLine(const GlyphMetrics& metrics, const std::u32string& text, size_t begin, size_t end,
                   int additionalKerning)
{
    TextLine line;
    int pen = 0;
    for (size_t i = begin; i < end; ++i) {
        // Spacing goes between pairs only, so none follows the last glyph. Three advances of 10
        // with -2 extra and no kerning give pens 0, 8 and 16 and a width of 26.
        if (i > begin) pen += metrics.kerning(text[i - 1], text[i]) + additionalKerning;
        line.glyphs.push_back({text[i], pen});
        pen += metrics.advance(text[i]);
    }
    line.width = pen;
    return line;
}

// Index one past the longest run from begin that fits maxWidth; at least one glyph, so that a
// letter wider than the line still moves the text on.
size_t fittingEnd(const GlyphMetrics& metrics, const std::u32string& text, size_t begin, size_t end,
                  int maxWidth, int additionalKerning)
{
    int pen = 0;
    for (size_t i = begin; i < end; ++i) {
        if (i > begin) pen += metrics.kerning(text[i - 1], text[i]) + additionalKerning;
        int right = pen + metrics.advance(text[i]);
        if (i > begin && right > maxWidth) return i;
        pen = right;
    }
    return end;
}

void wrapParagraph(const GlyphMetrics& metrics, const std::u32string& text, size_t begin, size_t end,
                   const TextLayoutOptions& options, std::vector<TextLine>& lines)
{
    // An empty paragraph still yields a line, which keeps the height of a blank line.
    if (options.maxLineWidth <= 0 || begin == end) {
        lines.push_back(placeLine(metrics, text, begin, end, options.additionalKerning));
        return;
    }
    size_t start = begin;
    while (start < end) {
        size_t stop = fittingEnd(metrics, text, start, end, options.maxLineWidth, options.additionalKerning);
        size_t next = stop;
        // With advances of 10 and a limit of 45, "aaa bbb" first stops at index 4; the search goes
        // back to the space at 3, so the lines are "aaa" and "bbb".
        if (stop < end && !options.breakWithoutSpace) {
            // Break after the last space that still fits, or inside the word when it fills the line.
            size_t space = stop;
            while (space > start && text[space] != U' ') --space;
            if (space > start) {
                stop = space;
                next = space + 1;
            }
        }
        lines.push_back(placeLine(metrics, text, start, stop, options.additionalKerning));
        start = next;
        // Spaces at a wrap point belong to neither line.
        while (start < end && text[start] == U' ') ++start;
    }
}

} // namespace

std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char lead = bytes[i];
        size_t extra = 0;
        char32_t c = lead;
        if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
        else if (lead >= 0x80) extra = n; // a stray continuation byte or an impossible lead
        // Tested before any following byte is read; a bad lead has extra = n, which can never
        // pass.
        bool valid = extra < n - i;
        for (size_t k = 1; valid && k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) valid = false;
            else c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        // Only one byte is skipped, so decoding picks up again at the next lead; E2 82 followed by
        // A gives two replacements and then A.
        if (!valid) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        i += extra + 1;
        if (c != U'\r') out.push_back(c > 0x10FFFF ? kReplacement : c);
    }
    return out;
}

TextLayout layoutText(TTF_Font* font, const std::u32string& text, const TextLayoutOptions& options)
{
    TextLayout layout;
    // Set before the early return, so an empty text still reports a line height.
    layout.lineHeight = TTF_FontLineSkip(font);
    if (text.empty()) return layout;
    GlyphMetrics metrics{font};
    size_t begin = 0;
    while (true) {
        size_t newline = text.find(U'\n', begin);
        size_t end = newline == std::u32string::npos ? text.size() : newline;
        wrapParagraph(metrics, text, begin, end, options, layout.lines);
        if (newline == std::u32string::npos) break;
        begin = newline + 1;
    }
    for (const auto& line : layout.lines) layout.width = std::max(layout.width, line.width);
    return layout;
}

} // namespace engine
