/*
 * Lays out the pause buttons on a dialog frame and ties each to the callback given for it. The
 * resume button comes from the frame itself, and the others from addChoice. The two sound switches
 * act on the shared sound helper directly, then have their captions rewritten from its state, so
 * the captions follow the helper and no copy of the settings is kept here.
 */
#include "platformer/pause_menu.h"

#include "core/sound_effect_helper.h"
#include "core/string_in_game.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "ui/picture_button.h"

namespace {

constexpr float kCaptionSize = 22;
// Captions shrink to stay inside the button's face, whatever the language.
constexpr float kCaptionWidth = 176;
constexpr float kRowStep = 76;
// Rows go downwards from here: 258, 182, 106 and 30.
constexpr float kFirstRow = 258;

// Reuses the label already on the button, so a switch can change its caption again and again
// without piling up labels. The scale is worked out afresh each time: a caption 220 wide gets 176
// / 220 = 0.8, and a shorter one goes back to 1.
void setCaption(PictureButton* button, const std::string& text)
{
    engine::Label* label = nullptr;
    for (engine::Node* child : button->getChildren())
        if ((label = dynamic_cast<engine::Label*>(child))) break;
    if (!label) label = button->addText(text, kCaptionSize, engine::Color3B::WHITE, 0);
    label->setString(tr(text));
    const float width = label->getContentSize().width;
    label->setScale(width > kCaptionWidth ? kCaptionWidth / width : 1.0f);
}

} // namespace

// choices.resume must hold a function, because the resume button calls it without a test. The
// other choices may be empty, and their buttons then do nothing.
bool PauseMenu::initWith(Choices choices)
{
    if (!DialogFrame::initWith()) return false;
    setTitle("PAUSED");
    createTouch();
    const float w = getContentSize().width;
    // Made as the frame's own button, so that the back key, which opened the menu, closes it.
    createBt(
        "RESUME", BT_CENTER, BT_COLOR_GREEN, [resume = std::move(choices.resume)](DialogFrame*) { resume(); }, 0);
    // Relies on createBt having put the new button last in the frame's list.
    resume_ = getButtons().back();
    resume_->setPosition(w * 0.5f, kFirstRow);
    setCaption(resume_, "RESUME");
    savePoint_ = addChoice("LAST SAVE POINT", w * 0.28f, kFirstRow - kRowStep, std::move(choices.lastSavePoint));
    // Must be read before the move below, which leaves choices.controls in an unspecified state.
    const bool hasControls = bool(choices.controls);
    controls_ = addChoice("CONTROLS", w * 0.72f, kFirstRow - kRowStep, std::move(choices.controls));
    // The button is made even without a controls panel, so getControlsButton has something to
    // return. It is hidden, and the save point button takes the middle of the row.
    controls_->setVisible(hasControls);
    if (!hasControls) savePoint_->setPositionX(w * 0.5f);
    SoundEffectHelper* sound = SoundEffectHelper::shareSoundEffectHelper();
    music_ = addChoice("MUSIC: ON", w * 0.28f, kFirstRow - 2 * kRowStep, [this, sound] {
        sound->setEnableBack(!sound->isEnableBack());
        refreshSwitches();
    });
    sounds_ = addChoice("SOUNDS: ON", w * 0.72f, kFirstRow - 2 * kRowStep, [this, sound] {
        sound->setEnableEffect(!sound->isEnableEffect());
        refreshSwitches();
    });
    roundMap_ = addChoice("ROUND MAP", w * 0.5f, kFirstRow - 3 * kRowStep, std::move(choices.roundMap));
    // The captions above are placeholders until this call sets them from the real state. It needs
    // both music_ and sounds_ assigned.
    refreshSwitches();
    return true;
}

// The returned pointer does not own the button; the menu holds it as a child.
PictureButton* PauseMenu::addChoice(const std::string& text, float x, float y, std::function<void()> action)
{
    auto button = PictureButton::create();
    button->initWithTwoPath(engine::Sprite::createWithSpriteFrameName("dialog_bt_01.png").get(),
                            engine::Sprite::createWithSpriteFrameName("dialog_bt_02.png").get());
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(x, y);
    button->marginLeft = button->marginRight = button->marginTop = button->marginBottom = 4;
    setCaption(button.get(), text);
    if (action) button->callbackClick = [action = std::move(action)](Button*) { action(); };
    addChild(button);
    return button.get();
}

void PauseMenu::refreshSwitches()
{
    SoundEffectHelper* sound = SoundEffectHelper::shareSoundEffectHelper();
    setCaption(music_, sound->isEnableBack() ? "MUSIC: ON" : "MUSIC: OFF");
    setCaption(sounds_, sound->isEnableEffect() ? "SOUNDS: ON" : "SOUNDS: OFF");
}
