/*
 * Assembles a button from a background and an optional highlight, and animates them from the touch
 * state. The init variants differ in pressScale, swapOnPress and the highlight's place, and go
 * through placeLooks, which sets the size and turns touch on; beforeVisit then reads those same
 * fields to pick scale, visibility and opacity. Captions belong after initialisation, because
 * addText uses the background and swapOnPress to choose their parent. The countdown runs on a
 * timer and ends in processClick.
 */
#include "ui/picture_button.h"

#include "core/string_in_game.h"
#include "engine/actions/actions_instant.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "ui/scale9_sprite_ex.h"

namespace {

constexpr const char* kCaptionFont = "fonts/myriadprobold.ttf";
constexpr const char* kCountdownKey = "clickAfterTime";
constexpr const char* kGlowFile = "ResourceCommon/particles1.png";
// Captions sit a little below the middle: the button pictures have their shadow at the bottom.
constexpr float kCaptionDrop = 6;
constexpr uint8_t kLightOpacity = 120;

std::string countdownCaption(const std::string& text, int32_t seconds)
{
    return StringInGame::sharedStringInGame()->format("%s (%d)", tr(text).c_str(), seconds);
}

engine::Vec2 middleOf(const engine::Node* node)
{
    return {node->getContentSize().width * 0.5f, node->getContentSize().height * 0.5f};
}

} // namespace

// The button takes the size of the normal picture, and this has to happen first because middleOf
// reads it. A null pressed node leaves highlight_ unset.
void PictureButton::placeLooks(engine::Node* normal, engine::Node* pressed, int pressedZ)
{
    setContentSize(normal->getContentSize());
    const engine::Vec2 middle = middleOf(this);
    normal->setAnchorPoint({0.5f, 0.5f});
    normal->setPosition(middle);
    addChild(normal);
    background_ = normal;
    if (pressed) {
        pressed->setAnchorPoint({0.5f, 0.5f});
        pressed->setPosition(middle);
        pressed->setVisible(false);
        pressed->setCascadeOpacityEnabled(true);
        addChild(pressed, pressedZ);
        highlight_ = pressed;
    }
    setTouchEnable(true);
}

bool PictureButton::initWithTwoPath(engine::Node* normal, engine::Node* pressed)
{
    if (background_ || !normal) return false;
    // A scale of 1 turns off both the shrinking and the opacity fade in beforeVisit, and so keeps
    // its division by 1 - pressScale from being reached.
    pressScale = 1.0f;
    swapOnPress = true;
    placeLooks(normal, pressed, -1);
    return true;
}

bool PictureButton::initWithTwoPath(const std::string& normalFile, const std::string& pressedFile)
{
    if (background_) return false;
    return initWithTwoPath(engine::Sprite::create(normalFile).get(), engine::Sprite::create(pressedFile).get());
}

bool PictureButton::initWithTwoPath2(engine::Node* normal, engine::Node* pressed)
{
    if (background_ || !normal) return false;
    pressScale = 1.0f;
    swapOnPress = false;
    placeLooks(normal, pressed, 1);
    return true;
}

bool PictureButton::initWithLightFromSpriteFrame(const std::string& frameName)
{
    if (background_) return false;
    auto normal = engine::Sprite::createWithSpriteFrameName(frameName);
    auto lit = engine::Sprite::createWithSpriteFrameName(frameName);
    auto light = engine::Sprite::createWithSpriteFrameName(frameName);
    // Anchored at its corner, the copy lies exactly over lit; as a child it appears and disappears
    // with it.
    light->setAnchorPoint({0, 0});
    light->setBlendFunc(engine::BlendFunc::ADDITIVE);
    light->setOpacity(kLightOpacity);
    lit->addChild(light);
    return initWithTwoPath(normal.get(), lit.get());
}

bool PictureButton::initWithOneSprite(const std::string& file)
{
    if (background_) return false;
    pressScale = 0.96f;
    swapOnPress = false;
    auto picture = engine::Sprite::create(file);
    placeLooks(picture.get(), nullptr, 0);

    auto glow = Scale9SpriteEx::create(kGlowFile, engine::Rect(), engine::Rect(31, 31, 2, 2));
    if (glow) {
        const engine::Size size = picture->getContentSize();
        // The glow reaches 15 units beyond each side: a 200 x 80 picture gets a 230 x 110 glow. As
        // a child of the picture it shrinks along with it.
        glow->setContentSize(engine::Size(size.width + 30, size.height + 30));
        glow->setPosition(middleOf(picture.get()));
        glow->setVisible(false);
        glow->setCascadeOpacityEnabled(true);
        picture->addChild(glow, -1);
        highlight_ = glow.get();
    }
    return true;
}

engine::Label* PictureButton::addText(const std::string& text, float fontSize, const engine::Color3B& color,
                                      int outlineWidth)
{
    auto label = engine::Label::createWithTTF(tr(text), kCaptionFont, fontSize, engine::Size(0, 0),
                                              engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0.5f, 0.5f});
    // A background that is swapped out while pressed would take the caption with it, so the
    // caption then hangs on the button itself. Otherwise it hangs on the background and shrinks
    // with it.
    engine::Node* holder = swapOnPress || !background_ ? static_cast<engine::Node*>(this) : background_;
    const engine::Vec2 middle = middleOf(holder);
    label->setPosition(middle.x, middle.y - kCaptionDrop);
    holder->addChild(label, 1);
    if (outlineWidth != 0) {
        label->enableOutline(engine::Color4B(0, 0, 0, 255), outlineWidth);
        // The outline widens each letter on both sides, so the spacing shrinks by twice its width:
        // 2 gives -4.
        label->setAdditionalKerning(-2.0f * float(outlineWidth));
    }
    label->setColor(color);
    return label.get();
}

void PictureButton::addTextNoelStyle(const std::string& text, const std::string& iconFrameName)
{
    const engine::Size size = getContentSize();
    auto icon = engine::Sprite::createWithSpriteFrameName(iconFrameName);
    icon->setPosition(65, size.height * 0.5f + 2);
    addChild(icon, 1);
    engine::Label* label = addText(text, 32, engine::Color3B::WHITE, 0);
    label->enableOutline(engine::Color4B(50, 50, 50, 255), 2);
    label->setAdditionalKerning(-4);
    label->setPositionX(size.width * 0.5f + 28);
}

engine::Label* PictureButton::addTextAndClickAffterTime(const std::string& text, int32_t seconds, float fontSize,
                                                        const engine::Color3B& color, int outlineWidth)
{
    countdownText_ = text;
    countdown_ = seconds;
    countdownLabel_ = addText(countdownCaption(text, seconds), fontSize, color, outlineWidth);
    // With seconds = 3 the caption starts at (3), the ticks after 1, 2 and 3 seconds show (2), (1)
    // and (0), and the last one presses.
    schedule([this](float) { tickCountdown(); }, 1.0f, engine::Node::REPEAT_FOREVER, 1.0f, kCountdownKey);
    return countdownLabel_;
}

void PictureButton::tickCountdown()
{
    --countdown_;
    countdownLabel_->setString(countdownCaption(countdownText_, countdown_));
    if (countdown_ >= 1) return;
    // The timer repeats forever, so it has to end here or the next tick would press again.
    unschedule(kCountdownKey);
    // Pressed from an action, as a tap would be. The handler may remove the button's screen, so
    // the button is held until the click is over.
    runAction(engine::CallFunc::create([this] {
        engine::RefPtr<PictureButton> hold = engine::RefPtr<PictureButton>::share(this);
        processClick();
    }));
}

void PictureButton::beforeVisit()
{
    const bool held = isInside();
    if (background_ && pressScale != 1.0f) {
        const float target = held ? pressScale : 1.0f;
        const float scale = background_->getScale();
        if (scale - target > 0.01f || target - scale > 0.01f) {
            // Each call covers a fifth of the remaining way: held with a target of 0.96, the scale
            // goes 1, 0.992, 0.9856. Within 0.01 it snaps to the target, which easing alone would
            // only approach.
            background_->setScale(scale + (target - scale) * 0.2f);
        } else {
            background_->setScale(target);
        }
    }
    if (swapOnPress && background_) background_->setVisible(!held);
    if (highlight_) highlight_->setVisible(held);
    if (background_ && highlight_ && pressScale != 1.0f && highlight_->isVisible()) {
        // Turns the share of the shrinking already done into opacity: with pressScale 0.96, a
        // scale of 0.98 gives about 127 and 0.96 gives 255.
        const int opacity = int((1.0f - background_->getScale()) / (1.0f - pressScale) * 255.0f);
        highlight_->setOpacity(uint8_t(opacity % 256));
    }
}
