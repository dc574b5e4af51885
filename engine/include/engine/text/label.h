#pragma once
// A text node drawn from a TrueType font. The text is laid out glyph by glyph (line breaks on
// "\n", word wrap to a width, extra spacing between letters), painted once into a picture with
// its outline and glow, and painted again only when the text or its style changes. The node's
// own colour and displayed opacity tint that picture when it is drawn.
//
// A font that cannot be found leaves a valid, empty label: it logs once, keeps its string and
// draws nothing, so a screen never fails because of a missing font.
#include <string>

#include "engine/render/blend.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

struct _TTF_Font;

namespace engine {

struct TextLayout;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node, public BlendProtocol {
public:
    // dimensions (0, 0) sizes the label to its text; a width wraps lines to it, a height fixes the
    // box the lines are aligned in (0 = as tall as the text).
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       const Size& dimensions = Size(0, 0),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);

    // Whether fontFile opens as a face that has the digits and letters every screen shows; when
    // not, why, in words fit for the player. A game without its font draws blank screens.
    static bool canDrawWithFont(const std::string& fontFile, std::string* reason);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // False when the font could not be opened; the label then stays empty.
    bool hasFont() const { return font_ != nullptr; }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }

    // The colour of the letters themselves, baked into the picture; setColor tints the whole label.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return style_.fillColor; }
    void enableOutline(const Color4B& color, int width);
    void enableGlow(const Color4B& color);
    // Removes outline and glow.
    void disableEffect();
    int getOutlineSize() const { return outlineWidth_; }

    // Added between every two neighbouring letters; negative draws them closer.
    void setAdditionalKerning(float spacing);
    float getAdditionalKerning() const { return additionalKerning_; }

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // Wraps without fixing the width: the label stays as wide as its widest line.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Wraps between any two letters instead of at spaces.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);

    // Lines after breaking and wrapping; 0 for an empty text.
    int getStringNumLines() const { return numLines_; }
    float getLineHeight() const { return float(lineHeight_); }

    // The picture of the current text, painted now if anything changed; null while there is
    // nothing to show. It extends beyond the content size by getPictureMargin on every side.
    Texture2D* getTexture();
    float getPictureMargin() const { return float(margin_); }
    // Picture pixels per design unit: the pixel density of the screen the label was last drawn on,
    // so that text stays sharp in a large window. 1 until then.
    float getPictureScale() const { return pictureScale_; }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Style {
        Color4B fillColor;
        Color4B outlineColor{0, 0, 0, 255};
        bool glow = false;
        Color4B glowColor{0, 0, 0, 255};
    };

    TextLayout layOut() const;
    // Lays the text out again (content size and line count follow at once) and marks the picture stale.
    void relayout();
    void restyle() { pictureStale_ = true; }

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 0;
    _TTF_Font* font_ = nullptr;
    Style style_;
    int outlineWidth_ = 0;
    float additionalKerning_ = 0;
    Size dimensions_;
    float maxLineWidth_ = 0;
    bool breakWithoutSpace_ = false;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    int numLines_ = 0;
    int lineHeight_ = 0;
    int margin_ = 0;
    float pictureScale_ = 1;
    bool pictureStale_ = true;
    Texture2DPtr texture_;
};

using LabelPtr = RefPtr<Label>;

} // namespace engine
