/*
 * Lays out the dialog for a won round from a Summary and hands its buttons' presses to callbacks
 * its owner sets. initWith does all the work in one pass: text lines through addLine, then the
 * ring, the three action buttons through addAction, and the leaderboard button. Whether the time
 * is a new record is decided once, and that choice drives the second line's caption, the note and
 * the ring. Parts that do not apply are created and then hidden, so the getters still return them
 * after a successful initWith.
 */
#include "menus/result_screen.h"

#include "core/sound_effect_helper.h"
#include "core/string_in_game.h"
#include "core/time_info.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "ui/picture_button.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
const engine::Color3B kCaptionColor{139, 139, 139};
const engine::Color3B kValueColor{80, 80, 80};
const engine::Color3B kRecordColor{215, 38, 61};
constexpr float kCaptionSize = 26;
constexpr float kValueSize = 30;
// Three buttons share the frame's bottom edge: smaller than a dialog's two.
constexpr float kActionScale = 0.8f;
// Measured before the button's scale: 176 * 0.8 gives about 141 units in the dialog.
constexpr float kActionCaptionWidth = 176;

std::string clockText(int32_t seconds)
{
    TimeInfo time;
    time.setSecondFull(seconds);
    return time.getString2();
}

} // namespace

// The anchor is the middle of the left edge, so captions and values line up on x whatever their
// length. The dialog owns the label; the returned pointer is only for later changes.
engine::Label* ResultScreen::addLine(const std::string& text, float size, const engine::Color3B& color, float x,
                                     float y)
{
    auto label = engine::Label::createWithTTF(tr(text), kFont, size, engine::Size(0, 0), engine::TextHAlignment::LEFT,
                                              engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(x, y);
    label->setColor(color);
    addChild(label);
    return label.get();
}

// Takes the address of a callback member, not its value. The member is read at the press, so the
// owner may assign it after initWith, and one left empty makes the button do nothing.
PictureButton* ResultScreen::addAction(const std::string& text, float x, Callback* callback)
{
    auto button = PictureButton::create();
    button->initWithTwoPath(engine::Sprite::createWithSpriteFrameName("dialog_bt_01.png").get(),
                            engine::Sprite::createWithSpriteFrameName("dialog_bt_02.png").get());
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(x, 18);
    button->setScale(kActionScale);
    button->marginLeft = button->marginRight = 2;
    engine::Label* caption = button->addText(text, 24, engine::Color3B::WHITE, 0);
    const float width = caption->getContentSize().width;
    // Only long captions shrink: one 220 wide is scaled by 176 / 220 = 0.8, one 150 wide keeps its
    // size.
    if (width > kActionCaptionWidth) caption->setScale(kActionCaptionWidth / width);
    button->callbackClick = [this, callback](Button*) {
        if (*callback) (*callback)(this);
    };
    addChild(button);
    return button.get();
}

bool ResultScreen::initWith(const Summary& summary)
{
    if (!DialogFrame::initWith()) return false;
    StringInGame* strings = StringInGame::sharedStringInGame();
    setTitle(summary.round == 0 ? tr("TUTORIAL DONE") : strings->format("PASS ROUND %d", summary.round));
    createTouch();

    const float w = getContentSize().width;
    const float h = getContentSize().height;
    const float captionX = w * 0.16f;
    const float valueX = w * 0.56f;
    addLine("Score", kCaptionSize, kCaptionColor, captionX, h * 0.72f);
    timeValue_ = addLine(clockText(summary.time), kValueSize, kValueColor, valueX, h * 0.72f);
    // Whole seconds decide: a replay faster by a fraction of a second still reads as no record.
    // A time played with the assist never makes one.
    const bool newRecord = !summary.assisted && (summary.oldBest == 0 || summary.time < summary.oldBest);
    secondLabel_ = addLine(newRecord ? "Previous best" : "Best", kCaptionSize, kCaptionColor, captionX, h * 0.60f);
    secondValue_ = addLine(clockText(summary.oldBest), kValueSize, kValueColor, valueX, h * 0.60f);
    addLine("Coins", kCaptionSize, kCaptionColor, captionX, h * 0.48f);
    coinsValue_ = addLine(std::to_string(summary.coins), kValueSize, kValueColor, valueX, h * 0.48f);
    addLine("Deaths", kCaptionSize, kCaptionColor, captionX, h * 0.36f);
    deathsValue_ = addLine(std::to_string(summary.deaths), kValueSize, kValueColor, valueX, h * 0.36f);
    // An assisted time is never a record, so the two texts cannot compete for this line.
    note_ = addLine(summary.assisted ? "With assist: not ranked" : "New record!", kCaptionSize,
                    summary.assisted ? kCaptionColor : kRecordColor, captionX, h * 0.24f);
    note_->setVisible(summary.assisted || newRecord);

    auto ring = engine::Sprite::createWithSpriteFrameName("ring.png");
    engine::Label* marked = newRecord ? timeValue_ : secondValue_;
    // The label is anchored at its left, so x plus width is where its text ends: a value 60 wide
    // puts the ring's position 100 from the value's start.
    ring->setPosition(marked->getPositionX() + marked->getContentSize().width + 40, marked->getPositionY() + 10);
    if (newRecord) {
        ring->setOpacity(0);
        ring->runAction(engine::FadeIn::create(0.5f));
    }
    addChild(ring);
    ring_ = ring.get();
    // An assisted first finish has no record and no old best. The ring would then mark the hidden
    // second value, so it is hidden as well.
    ring_->setVisible(newRecord || summary.oldBest != 0);

    if (summary.oldBest == 0) {
        secondLabel_->setVisible(false);
        secondValue_->setVisible(false);
    }

    retryButton_ = addAction("Retry", w * 0.2f, &retryCallback);
    roundMapButton_ = addAction("ROUND MAP", w * 0.5f, &roundMapCallback);
    nextButton_ = addAction("NEXT", w * 0.8f, &nextCallback);
    // Hidden rather than left out, so the other two buttons keep their places after the last
    // round.
    nextButton_->setVisible(summary.hasNext);

    auto leaderBoard = PictureButton::create();
    leaderBoard->initWithLightFromSpriteFrame("game_center_android.png");
    leaderBoard->setAnchorPoint({0.5f, 0.5f});
    leaderBoard->setPosition(w * 0.86f, h * 0.48f);
    leaderBoard->callbackClick = [this](Button*) {
        if (leaderboardCallback) leaderboardCallback(this);
    };
    // The tutorial, round 0, has no leaderboard to open.
    leaderBoard->setVisible(summary.round > 0 && !summary.assisted);
    addChild(leaderBoard);
    leaderBoardButton_ = leaderBoard.get();

    SoundEffectHelper::shareSoundEffectHelper()->playunlock_map();
    return true;
}
