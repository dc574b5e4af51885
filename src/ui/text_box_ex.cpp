/*
 * Keeps the input's visibility in step with the screen from two sides. Each visit hides or shows
 * the box by the loading state and makes sure the check is scheduled. checkVisible runs on a
 * timer, because a box under a hidden parent is no longer visited and could not hide itself from
 * there; it unschedules itself after hiding the box, and the next visit starts it again.
 */
#include "ui/text_box_ex.h"

#include "engine/sprites/scale9_sprite.h"
#include "net/game_hub.h"

namespace {
constexpr const char* kBackground = "ResourceCommon/input_name.png";
constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr const char* kCheckKey = "checkVisible";
constexpr float kFontSize = 24;
} // namespace

engine::RefPtr<TextBoxEx> TextBoxEx::create(const engine::Size& size)
{
    auto box = engine::makeRef<TextBoxEx>();
    if (!box->initWith(size)) return nullptr;
    return box;
}

bool TextBoxEx::initWith(const engine::Size& size)
{
    auto background = engine::Scale9Sprite::create(kBackground, engine::Rect(), engine::Rect(22, 19, 1, 1));
    background->setContentSize(engine::Size(1, 1));
    if (!initWithSizeAndBackgroundSprite(size, background.get())) return false;
    background->setScale(1.1f);
    setFont(kFont, kFontSize);
    setPlaceholderFont(kFont, kFontSize);
    setPlaceholderFontColor(engine::Color3B{200, 200, 200});
    // The class's own setDelegate only stores the outer delegate, so the engine's has to be named
    // for the events to arrive here.
    engine::EditBox::setDelegate(this);
    runCheckVisible();
    return true;
}

void TextBoxEx::enableKeyboard(bool enable)
{
    if (enable == shown_) return;
    shown_ = enable;
    engine::EditBox::setVisible(enable);
}

void TextBoxEx::runCheckVisible()
{
    if (checkScheduled_ || isScheduled(kCheckKey)) return;
    checkScheduled_ = true;
    schedule([this](float dt) { checkVisible(dt); }, 0, kCheckKey);
}

void TextBoxEx::checkVisible(float)
{
    checkScheduled_ = true;
    // The walk starts at the parent, since the box's own flag is what enableKeyboard sets.
    for (const engine::Node* node = getParent(); node; node = node->getParent()) {
        if (node->isVisible()) continue;
        unschedule(kCheckKey);
        enableKeyboard(false);
        checkScheduled_ = false;
        return;
    }
}

void TextBoxEx::visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld)
{
    runCheckVisible();
    const GameHub* controller = GameHub::sharedGameHub();
    // Set before the base visit so that this drawing already follows it; without a controller the
    // box is shown.
    enableKeyboard(!(controller && controller->isLoading()));
    engine::EditBox::visit(renderer, parentToWorld);
}

void TextBoxEx::editBoxEditingDidBegin(engine::EditBox* box)
{
    // Without an outer delegate the event is dropped.
    if (outer_) outer_->editBoxEditingDidBegin(box);
}

void TextBoxEx::editBoxEditingDidEnd(engine::EditBox* box)
{
    if (outer_) outer_->editBoxEditingDidEnd(box);
}

void TextBoxEx::editBoxTextChanged(engine::EditBox* box, const std::string& text)
{
    if (outer_) outer_->editBoxTextChanged(box, text);
}

void TextBoxEx::editBoxReturn(engine::EditBox* box)
{
    if (outer_) outer_->editBoxReturn(box);
}
