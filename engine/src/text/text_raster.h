#pragma once
// Paints a laid-out text into a straight-alpha picture: a soft glow at the bottom, the outline
// over it and the letters on top, each in its own colour.
#include <SDL_ttf.h>

#include "engine/scene/geometry.h"
#include "engine/render/texture_container.h"
#include "text/text_layout.h"

namespace engine {

// Widths are in picture pixels.
struct TextStyle {
    Color4B fillColor;
    int outlineWidth = 0; // outline around every letter; 0 = none
    Color4B outlineColor{0, 0, 0, 255};
    int glowRadius = 0; // pixels a soft halo reaches beyond the letters; 0 = no glow
    Color4B glowColor{0, 0, 0, 255};
};

// Sizes are in design units; scale is the number of picture pixels per unit, so that text drawn on
// a large screen gets glyphs of its own size instead of a stretched small picture.
struct TextBox {
    float width = 0; // the label's content size
    float height = 0;
    float hFactor = 0; // 0 left, 0.5 centre, 1 right: where each line sits in the width
    float vFactor = 0; // 0 top, 0.5 centre, 1 bottom: where the block of lines sits
    int margin = 0;    // transparent border around the content, room for the glow (2 glow radii)
    float scale = 1;
};

// How far a glow reaches beyond the letters of a face of this pixel size.
int glowRadiusForSize(int pixelSize);

// The layout is in design units; fillFont is the face at the layout's size times the scale, and
// outlineFont the same with the outline set (null without outline). The picture is
// ceil((width + 2 margin) * scale) pixels wide, likewise high; whatever falls outside is cut off.
RgbaImage rasterizeText(TTF_Font* fillFont, TTF_Font* outlineFont, const TextLayout& layout, const TextBox& box,
                        const TextStyle& style);

} // namespace engine
