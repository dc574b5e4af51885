/*
 * Turns a string into a textured quad in two stages. Laying out measures the text with the font at
 * design size and sets the content size; painting happens later, in getTexture, at the scale of
 * the surface, and only when the picture is marked stale. Setters that change the measurements go
 * through relayout, those that change only the look through restyle. draw picks the scale, fetches
 * the picture and places it around the node's origin. A label without a font stays usable but
 * draws nothing.
 */
#include "engine/text/label.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/render/renderer.h"
#include "text/font_cache.h"
#include "text/text_layout.h"
#include "text/text_raster.h"

namespace engine {
namespace {

// Rounds to the nearest pixel and never below 1: 20.5 gives 21, 0.3 gives 1.
int pixelSizeOf(float fontSize) { return std::max(1, int(std::lround(fontSize))); }

float alignmentFactor(TextHAlignment alignment)
{
    switch (alignment) {
    case TextHAlignment::LEFT: return 0.0f;
    case TextHAlignment::CENTER: return 0.5f;
    case TextHAlignment::RIGHT: return 1.0f;
    }
    // Reached only by a value outside the enumeration, which counts as left.
    return 0.0f;
}

float alignmentFactor(TextVAlignment alignment)
{
    switch (alignment) {
    case TextVAlignment::TOP: return 0.0f;
    case TextVAlignment::CENTER: return 0.5f;
    case TextVAlignment::BOTTOM: return 1.0f;
    }
    return 0.0f;
}

// Pixels per design unit of what the renderer draws on, in quarter steps so that resizing a
// window by a few pixels does not paint every label again.
float pixelScaleOf(const Renderer& renderer)
{
    const float design = renderer.getDesignSize().height;
    if (design <= 0) return 1.0f;
    // A surface 1000 pixels high on a design height of 720 is 1.39, which becomes 1.5. The clamp
    // bounds the size of the pictures painted.
    const float scale = std::round(renderer.getPixelSize().height / design * 4.0f) / 4.0f;
    return std::clamp(scale, 0.5f, 4.0f);
}

} // namespace

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // Kept even when the font is missing: callers place and update labels unconditionally.
    auto label = makeRef<Label>();
    label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
    return label;
}

// False for a missing font too, though the label is then fully set up with its dimensions as
// content size. The fields must be assigned before relayout, which reads them.
bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    font_ = FontCache::getInstance().getFont(fontFile, pixelSizeOf(fontSize), 0);
    relayout();
    return font_ != nullptr;
}

bool Label::canDrawWithFont(const std::string& fontFile, std::string* reason)
{
    auto& fonts = FontCache::getInstance();
    TTF_Font* font = fonts.getFont(fontFile, pixelSizeOf(20), 0);
    if (!font) {
        if (reason) *reason = fonts.failureOf(fontFile);
        return false;
    }
    // A sample only: the digits and both ends of the two alphabets. Other characters of a text may
    // still be missing from the font.
    for (char c : std::string_view("0123456789AZaz")) {
        if (!TTF_GlyphIsProvided(font, Uint16(c))) {
            if (reason) *reason = std::string("it has no letter '") + c + "'";
            return false;
        }
    }
    return true;
}

void Label::setString(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setTextColor(const Color4B& color)
{
    if (color == style_.fillColor) return;
    style_.fillColor = color;
    restyle();
}

void Label::enableOutline(const Color4B& color, int width)
{
    style_.outlineColor = color;
    outlineWidth_ = std::max(0, width);
    // Opens the outlined face at design size just to learn whether it can be had. If not, the
    // width returns to 0 so that the layout reserves no room for an outline that cannot be
    // painted.
    const bool opened = outlineWidth_ > 0 && font_ &&
                        FontCache::getInstance().getFont(fontFile_, pixelSizeOf(fontSize_), outlineWidth_);
    if (!opened) outlineWidth_ = 0;
    relayout();
}

void Label::enableGlow(const Color4B& color)
{
    style_.glow = true;
    style_.glowColor = color;
    // Room for the glow on each side, in design units. It lies outside the content size, so the
    // text need not be measured again.
    margin_ = 2 * glowRadiusForSize(pixelSizeOf(fontSize_));
    restyle();
}

// Removes outline and glow alike but keeps their colours. The outline was part of the measured
// size, hence relayout.
void Label::disableEffect()
{
    style_.glow = false;
    margin_ = 0;
    outlineWidth_ = 0;
    relayout();
}

void Label::setAdditionalKerning(float spacing)
{
    if (spacing == additionalKerning_) return;
    additionalKerning_ = spacing;
    relayout();
}

void Label::setDimensions(float width, float height)
{
    // Negative sizes count as 0, and 0 means that this side follows the text.
    Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    relayout();
}

void Label::setMaxLineWidth(float width)
{
    if (width == maxLineWidth_) return;
    maxLineWidth_ = std::max(0.0f, width);
    relayout();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace == breakWithoutSpace_) return;
    breakWithoutSpace_ = breakWithoutSpace;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment)
{
    if (alignment == hAlignment_) return;
    hAlignment_ = alignment;
    // Alignment moves the lines inside the box but changes neither their breaks nor the content
    // size.
    restyle();
}

void Label::setVerticalAlignment(TextVAlignment alignment)
{
    if (alignment == vAlignment_) return;
    vAlignment_ = alignment;
    restyle();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v)
{
    setHorizontalAlignment(h);
    setVerticalAlignment(v);
}

TextLayout Label::layOut() const
{
    // The outline grows every line by its width on both sides, so it takes its room from the wrap width.
    float wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    TextLayoutOptions options;
    // A wrap width of 200.7 with an outline of 2 leaves 200 - 4 = 196. The lower bound of 1 covers
    // a box narrower than its outlines.
    if (wrapWidth > 0) options.maxLineWidth = std::max(1, int(std::floor(wrapWidth)) - 2 * outlineWidth_);
    options.breakWithoutSpace = breakWithoutSpace_;
    options.additionalKerning = int(std::lround(additionalKerning_));
    // Measured with the design-size font even when painting at another scale, so the line breaks
    // do not change with the window.
    return layoutText(font_, decodeUtf8(text_), options);
}

// Must run after any change to the text, spacing, wrapping or outline width. With both dimensions
// 0, a layout 90 wide and an outline of 3 give a content width of 96; a fixed dimension wins over
// the text.
void Label::relayout()
{
    pictureStale_ = true;
    if (!font_) {
        // No lines also keeps getTexture from painting.
        numLines_ = 0;
        setContentSize(dimensions_);
        return;
    }
    TextLayout layout = layOut();
    numLines_ = int(layout.lines.size());
    lineHeight_ = layout.lineHeight;
    float textWidth = numLines_ > 0 ? float(layout.width + 2 * outlineWidth_) : 0.0f;
    float textHeight = numLines_ > 0 ? float(layout.height() + 2 * outlineWidth_) : 0.0f;
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : textWidth,
                        dimensions_.height > 0 ? dimensions_.height : textHeight));
}

// The label keeps ownership of the returned texture, which is null when there is nothing to show.
Texture2D* Label::getTexture()
{
    if (!pictureStale_) return texture_.get();
    // Cleared before the work, so a failed painting is not repeated on every frame but waits for
    // the next change.
    pictureStale_ = false;
    const Size& content = getContentSize();
    if (!font_ || numLines_ == 0 || content.width <= 0 || content.height <= 0) {
        texture_.reset();
        return nullptr;
    }
    const int designPixels = pixelSizeOf(fontSize_);
    // A font size of 20 at scale 1.5 is painted with a 30 pixel face.
    const int pixelSize = pixelSizeOf(fontSize_ * pictureScale_);
    const int outlinePixels = outlineWidth_ > 0 ? std::max(1, int(std::lround(outlineWidth_ * pictureScale_))) : 0;
    auto& fonts = FontCache::getInstance();
    TTF_Font* fillFont = pixelSize == designPixels ? font_ : fonts.getFont(fontFile_, pixelSize, 0);
    TTF_Font* outlineFont = outlinePixels > 0 ? fonts.getFont(fontFile_, pixelSize, outlinePixels) : nullptr;
    if (!fillFont) {
        texture_.reset();
        return nullptr;
    }
    TextBox box;
    box.width = std::ceil(content.width);
    box.height = std::ceil(content.height);
    box.hFactor = alignmentFactor(hAlignment_);
    box.vFactor = alignmentFactor(vAlignment_);
    box.margin = margin_;
    box.scale = pictureScale_;
    TextStyle style;
    style.fillColor = style_.fillColor;
    // Without an outlined face at this size the text is painted plain rather than not at all.
    style.outlineWidth = outlineFont ? outlinePixels : 0;
    style.outlineColor = style_.outlineColor;
    style.glowRadius = style_.glow ? int(std::lround(glowRadiusForSize(designPixels) * pictureScale_)) : 0;
    style.glowColor = style_.glowColor;
    RgbaImage picture = rasterizeText(fillFont, outlineFont, layOut(), box, style);
    // An existing texture is refilled in place. If that fails it is dropped, since it would still
    // show the old text.
    if (!texture_) texture_ = Texture2D::create(std::move(picture));
    else if (!texture_->updatePixels(std::move(picture))) texture_.reset();
    return texture_.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    // Compared before getTexture, so a new scale is painted in this same frame.
    if (float scale = pixelScaleOf(renderer); scale != pictureScale_) {
        pictureScale_ = scale;
        pictureStale_ = true;
    }
    Texture2D* texture = getTexture();
    if (!texture) return;
    // The quad starts outside the content box by the margin, and dividing by the scale brings
    // pixels back to design units: a picture 150 wide at scale 1.5 with a margin of 4 spans -4 to
    // 96.
    const float left = -float(margin_), bottom = -float(margin_);
    const float right = left + float(texture->getWidth()) / pictureScale_;
    const float top = bottom + float(texture->getHeight()) / pictureScale_;
    const Color3B& tint = getDisplayedColor();
    // The node's colour and opacity travel with the vertices, so fading a label needs no new
    // picture.
    const Color4B color(tint.r, tint.g, tint.b, getDisplayedOpacity());
    // The bottom corners take texture coordinate 1 and the top ones 0, because node coordinates
    // grow upwards and picture rows downwards.
    const Vertex vertices[4] = {
        {nodeToWorld.apply(Vec2(left, bottom)), color, Vec2(0, 1)},
        {nodeToWorld.apply(Vec2(right, bottom)), color, Vec2(1, 1)},
        {nodeToWorld.apply(Vec2(right, top)), color, Vec2(1, 0)},
        {nodeToWorld.apply(Vec2(left, top)), color, Vec2(0, 0)},
    };
    static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(texture, vertices, 4, indices, 6, blend_);
}

} // namespace engine
