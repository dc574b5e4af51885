#pragma once
// Breaks a text into lines and places its glyphs on them, in pixels of one face. Labels lay
// glyphs out themselves, rather than letting the font renderer place whole strings, because the
// extra spacing between letters (negative on most of our captions) has to go between every pair.
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace engine {

// UTF-8 to code points; a malformed byte becomes U+FFFD and carriage returns are dropped.
std::u32string decodeUtf8(const std::string& text);

struct PlacedGlyph {
    char32_t codepoint = 0;
    int penX = 0; // pen position of the glyph's origin, from the line's left edge
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    int width = 0; // pen position after the last glyph
};

struct TextLayoutOptions {
    int maxLineWidth = 0;            // 0: lines break only at '\n'
    bool breakWithoutSpace = false;  // wrap between any two letters instead of at spaces
    int additionalKerning = 0;       // added between every two neighbouring glyphs
};

struct TextLayout {
    std::vector<TextLine> lines;
    int lineHeight = 0;
    int width = 0; // widest line
    int height() const { return int(lines.size()) * lineHeight; }
};

// An empty text has no lines; "\n" alone has two empty ones.
TextLayout layoutText(TTF_Font* font, const std::u32string& text, const TextLayoutOptions& options);

} // namespace engine
