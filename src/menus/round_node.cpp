/*
 * Builds everything a round can show once and afterwards only switches visibility, texts and
 * motion. The index is stored before initWith runs, because the name, the label's anchor and the
 * theme picture are chosen from it. The three looks share one holder, and setStatus shows exactly
 * one of them, so lift, scale and bob act on the holder while the labels stay still on the node.
 * The best time and the round label arrive separately through setTime and setRoundDisplay. A tap
 * runs from a button to whichever callback member is filled at that moment.
 */
#include "menus/round_node.h"

#include <algorithm>
#include <cstdio>

#include "core/string_in_game.h"
#include "core/time_info.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "menus/round_progress.h"
#include "ui/picture_button.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr int32_t kFramesPerSecond = 60;
// How far a selected round's buttons rise above the path.
constexpr float kSelectedLift = 40;

// Each open round carries a hint of what it is about, pressed into the button like an emboss.
struct ThemeIcon {
    // A file path when isFile is true, otherwise the name of a sprite frame.
    const char* picture;
    bool isFile;
    // Length in points of the picture's longer side once it is scaled.
    float size;
    float rotation;
    bool mirrored;
};
// Looked up by round index, so the order of the rows matters and a new round needs its row at the
// same position.
constexpr ThemeIcon kThemeIcons[] = {
    {"drimo_save_velk.png", false, 48, 0, false},
    {"jumpX2_push02.png", false, 48, 0, false},
    {"mapeditor/drimo/drimo_fire.png", true, 48, -90, false},
    {"image_tree_2.png", false, 48, 0, false},
    {"drimo_fragile.png", false, 55, 0, false},
    {"enemy-02_move_atk03.png", false, 60, 0, true},
    {"velk_tile-slip.png", false, 48, 0, false},
    {"velk_tile-3.png", false, 48, 0, false},
    {"tile_move.png", false, 48, 0, false},
    {"arrow_down.png", false, 48, 0, false},
    {"note_board.png", false, 48, 0, false},
    {"tile_move2.png", false, 48, 0, false},
    {"velk_tile-thorn.png", false, 55, 0, false},
    {"ring.png", false, 56, 0, false},
};

// Above the button, clear of the selected round's lift and bob.
constexpr float kNameHeight = 205;

engine::RefPtr<engine::Label> infoLabel(const std::string& text, float size, int outline, float kerning)
{
    auto label = engine::Label::createWithTTF(text, kFont, size);
    label->enableOutline(engine::Color4B(0, 0, 0, 255), outline);
    label->setAdditionalKerning(kerning);
    return label;
}

} // namespace

engine::RefPtr<RoundNode> RoundNode::create(int index)
{
    auto node = engine::makeRef<RoundNode>();
    node->index_ = index;
    node->initWith();
    return node;
}

// The handler is a pointer to the member, not a copy of the callback, so the owner can fill or
// replace the callback after the button exists. While it is empty a tap does nothing. The returned
// pointer is borrowed: the parent keeps the button alive.
PictureButton* RoundNode::addRoundButton(engine::Node* parent, const char* frameName, Callback RoundNode::*handler)
{
    auto button = PictureButton::create();
    button->initWithLightFromSpriteFrame(frameName);
    button->swallowTouches = false;
    button->cancelOnDrag = true;
    button->setTouchEnable(true); // hands the new swallowing choice to the listener
    button->callbackClick = [this, handler](Button*) {
        if (this->*handler) (this->*handler)(this);
    };
    parent->addChild(button);
    return button.get();
}

bool RoundNode::initWith()
{
    auto holder = engine::Node::create();
    addChild(holder);
    holder_ = holder.get();
    lockedButton_ = addRoundButton(holder_, "stage_icon-locked.png", &RoundNode::onLockedClick);
    selectedButton_ = addRoundButton(holder_, "stage_icon-playing.png", &RoundNode::onSelectedClick);
    openButton_ = addRoundButton(holder_, "stage_icon-next.png", &RoundNode::onOpenClick);
    // Anchored at the middle of the bottom edge, the buttons stand on the path, and scaling the
    // holder makes them grow upwards from it.
    for (PictureButton* button : {lockedButton_, selectedButton_, openButton_}) button->setAnchorPoint({0.5f, 0});

    leaderBoardButton_ = addRoundButton(this, "game_center_android.png", &RoundNode::onLeaderBoardClick);
    leaderBoardButton_->setAnchorPoint({1, 1});
    leaderBoardButton_->setPosition(-10, -10);
    leaderBoardButton_->setVisible(false);

    auto info = engine::Node::create();
    info->setVisible(false);
    addChild(info);
    info_ = info.get();
    auto name = infoLabel(tr(RoundProgress::roundName(index_)), 24, 2, 0);
    name->setAnchorPoint({0.5f, 0});
    name->setPosition(0, kNameHeight);
    // The name hangs on the node and not on info_, so setStatus alone decides whether it shows and
    // setTime leaves it as it is.
    addChild(name);
    nameLabel_ = name.get();

    auto roundLabel = infoLabel("", 32, 2, 0);
    // The tutorial never shows a time, so its label is centred under the button. The others start
    // at x 0, flush with the time row below.
    roundLabel->setAnchorPoint(index_ == 0 ? engine::Vec2(0.5f, 0.5f) : engine::Vec2(0, 0.5f));
    roundLabel->setPosition(0, -32);
    info_->addChild(roundLabel);
    roundLabel_ = roundLabel.get();
    auto timeLabel = infoLabel("-- : --", 28, 1, 0);
    timeLabel->setAnchorPoint({0, 0.5f});
    timeLabel->setPosition(0, -68);
    info_->addChild(timeLabel);
    timeLabel_ = timeLabel.get();
    auto clock = engine::Sprite::createWithSpriteFrameName("alarm_clock2.png");
    clock->setAnchorPoint({0, 0.5f});
    info_->addChild(clock);
    clock_ = clock.get();

    addThemeIcon();
    // Comes last because setStatus touches the buttons, the holder and the name label, which must
    // all exist by then.
    setStatus(KRoundNode_Locked);
    return true;
}

void RoundNode::addThemeIcon()
{
    if (index_ < 0 || index_ >= static_cast<int>(std::size(kThemeIcons))) return;
    const ThemeIcon& theme = kThemeIcons[index_];
    auto icon = theme.isFile ? engine::Sprite::create(theme.picture)
                             : engine::Sprite::createWithSpriteFrameName(theme.picture);
    const engine::Size size = icon->getContentSize();
    const float larger = std::max(size.width, size.height);
    // A 96 by 64 picture with size 48 gets scale 0.5 and ends up 48 by 32. An empty picture keeps
    // its scale, which avoids a division by zero.
    if (larger > 0) icon->setScale(theme.size / larger);
    icon->setRotation(theme.rotation);
    icon->setFlippedX(theme.mirrored);
    icon->setBlendFunc(engine::BlendFunc::MULTIPLY);
    icon->setOpacity(100);
    icon->setPosition(45, 46);
    // As a child of the open button, the picture disappears with it in the locked and selected
    // looks.
    openButton_->addChild(icon);
}

void RoundNode::setStatus(KRoundNode_Status status)
{
    status_ = status;
    nameLabel_->setVisible(status != KRoundNode_Locked);
    lockedButton_->setVisible(status == KRoundNode_Locked);
    selectedButton_->setVisible(status == KRoundNode_Selected);
    openButton_->setVisible(status == KRoundNode_Open);
    // The bob never ends by itself. Left running, it would keep adding its steps to the moves
    // started below.
    holder_->stopAllActions();
    if (status == KRoundNode_Selected) {
        holder_->setScale(0.8f);
        // The bob waits until the move is over, so its relative steps swing between heights 40 and
        // 50. Started earlier, it would add to a holder still on its way up.
        holder_->runAction(engine::Sequence::create(
            {engine::Spawn::create({engine::ScaleTo::create(0.2f, 1.0f),
                                    engine::MoveTo::create(0.2f, engine::Vec2(0, kSelectedLift))}),
             engine::DelayTime::create(0.2f), engine::CallFunc::create([this] { bob(); })}));
        leaderBoardButton_->setVisible(index_ != 0);
        return;
    }
    holder_->setScale(1.0f);
    // The target is absolute, so the holder lands on the path from whatever height the stopped bob
    // left it at. A holder already there needs no action.
    if (holder_->getPositionY() != 0) holder_->runAction(engine::MoveTo::create(0.4f, engine::Vec2(0, 0)));
    leaderBoardButton_->setVisible(false);
}

void RoundNode::bob()
{
    // Each round trip adds up to zero, so the holder does not drift however long the bob runs.
    holder_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(0.5f, engine::Vec2(0, 10)), engine::MoveBy::create(0.5f, engine::Vec2(0, -10))})));
}

void RoundNode::setTime(int32_t frames)
{
    if (frames == -1) {
        info_->setVisible(false);
        return;
    }
    info_->setVisible(true);
    // The tutorial is played without a shown time, and 0 frames means no finish yet. In both cases
    // the round label stays visible alone.
    const bool showTime = index_ != 0 && frames != 0;
    timeLabel_->setVisible(showTime);
    clock_->setVisible(showTime);
    if (!showTime) return;
    TimeInfo time;
    // Whole division drops the started second: 3659 frames read as 60 seconds.
    time.setSecondFull(frames / kFramesPerSecond);
    timeLabel_->setString(time.getString2());
    // The clock sits 5 points after the text, so it can be placed only once the new string has
    // given the label its width.
    clock_->setPosition(timeLabel_->getPositionX() + timeLabel_->getContentSize().width + 5,
                        timeLabel_->getPositionY() + 10);
}

void RoundNode::setRoundDisplay(int round)
{
    if (round == 0) {
        roundLabel_->setString(tr("Tutorial"));
        return;
    }
    roundLabel_->setString(StringInGame::sharedStringInGame()->format("Round %d", round));
}
