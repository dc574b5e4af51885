#include "menus/result_screen.h"

#include <cstdio>

#include "core/sound_effect_helper.h"
#include "core/time_info.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "ui/picture_button.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
const engine::Color3B kCaptionColor{139, 139, 139};
const engine::Color3B kValueColor{80, 80, 80};

std::string clockText(int32_t seconds)
{
    TimeInfo time;
    time.setSecondFull(seconds);
    return time.getString2();
}

} // namespace

engine::Label* ResultScreen::addLine(const std::string& text, float size, const engine::Color3B& color, float x,
                                     float y)
{
    auto label = engine::Label::createWithTTF(text, kFont, size, engine::Size(0, 0), engine::TextHAlignment::LEFT,
                                              engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(x, y);
    label->setColor(color);
    addChild(label);
    return label.get();
}

bool ResultScreen::initWith(int32_t round, int32_t time, int32_t oldBest)
{
    if (!DialogFrame::initWith()) return false;
    char title[32];
    std::snprintf(title, sizeof title, "PASS ROUND %d", round);
    setTitle(title);
    createTouch();
    createBt(
        "NEXT", BT_RIGHT, BT_COLOR_GREEN,
        [this](DialogFrame*) {
            if (nextCallback) nextCallback(this);
        },
        0);

    const float w = getContentSize().width;
    const float h = getContentSize().height;
    addLine("Score", 32, kCaptionColor, w * 0.3f, h * 0.6f);
    timeValue_ = addLine(clockText(time), 34, kValueColor, w * 0.5f, h * 0.6f);
    // Whole seconds decide: a replay faster by a fraction of a second still reads as no record.
    const bool bestStands = oldBest != 0 && time >= oldBest;
    secondLabel_ = addLine(bestStands ? "Best" : "Last", 32, kCaptionColor, w * 0.3f, h * 0.4f);
    secondValue_ = addLine(clockText(oldBest), 34, kValueColor, w * 0.5f, h * 0.4f);

    auto ring = engine::Sprite::createWithSpriteFrameName("ring.png");
    engine::Label* marked = bestStands ? secondValue_ : timeValue_;
    ring->setPosition(marked->getPositionX() + marked->getContentSize().width + 40, marked->getPositionY() + 10);
    if (!bestStands) {
        ring->setOpacity(0);
        ring->runAction(engine::FadeIn::create(0.5f));
    }
    addChild(ring);
    ring_ = ring.get();

    if (oldBest == 0) {
        secondLabel_->setVisible(false);
        secondValue_->setVisible(false);
    }

    auto leaderBoard = PictureButton::create();
    leaderBoard->initWithLightFromSpriteFrame("game_center_android.png");
    leaderBoard->setAnchorPoint({0.5f, 0.5f});
    leaderBoard->setPosition(w * 0.28f, 18);
    leaderBoard->marginRight = 0;
    leaderBoard->callbackClick = [this](Button*) {
        if (leaderboardCallback) leaderboardCallback(this);
    };
    addChild(leaderBoard);
    leaderBoardButton_ = leaderBoard.get();

    SoundEffectHelper::shareSoundEffectHelper()->playunlock_map();
    return true;
}
