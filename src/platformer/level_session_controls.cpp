// The session's controls, head-up display and dialogs: what the player sees and touches around
// the map.
#include <algorithm>
#include <cstdio>

#include "controller/game_controller.h"
#include "core/string_in_game.h"
#include "core/time_info.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/scale9_sprite.h"
#include "net/my_char.h"
#include "platformer/level_session.h"
#include "platformer/level_sounds.h"
#include "platformer/pause_menu.h"
#include "platformer/session_dialog.h"
#include "platformer/world_look.h"
#include "ui/picture_button.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";

engine::RefPtr<engine::Sprite> frame(const char* name) { return engine::Sprite::createWithSpriteFrameName(name); }

// The label gets no fixed box, so the callers place it by its anchor: a right anchor keeps the
// right edge still while the figures grow to the left.
engine::RefPtr<engine::Label> hudLabel(const std::string& text, float size, engine::TextHAlignment align)
{
    auto label = engine::Label::createWithTTF(text, kFont, size, engine::Size(0, 0), align);
    label->enableOutline(engine::Color4B(0, 0, 0, 80), 2);
    return label;
}

// Shown once at the start: wait, fade in, wait, fade out, gone.
void runHint(engine::Node* hint)
{
    // Opacity starts at zero so that nothing shows during the first wait. The sequence lasts two
    // seconds (four steps of 0.5) and ends by removing the node, so callers must not keep a
    // pointer to the hint.
    hint->setOpacity(0);
    hint->runAction(engine::Sequence::create({engine::DelayTime::create(0.5f), engine::FadeIn::create(0.5f),
                                              engine::DelayTime::create(0.5f), engine::FadeOut::create(0.5f),
                                              engine::RemoveSelf::create()}));
}

engine::RefPtr<engine::Sprite> hintPicture(const char* name)
{
    auto hint = frame(name);
    hint->setBlendFunc(engine::BlendFunc::ADDITIVE);
    return hint;
}

// Points count upwards from the bottom edge, so this leaves out the top fifth: at a height of 640,
// a touch above 512 is refused. That keeps touches on the top band from steering the hero or
// making him jump, as long as the session is at least 440 high (a fifth of 440 is the 88 of
// kHudBand).
bool isLowerPart(const engine::Vec2& p, float height) { return p.y <= 0.8f * height; }

constexpr float kHudMargin = 4;
constexpr float kTitleCardWidth = 520;
constexpr float kTitleCardHeight = 200;
constexpr float kHudPadding = 14;
constexpr float kHudIconSize = 30;

} // namespace

// Shared by all sessions because a restart builds a new one: the new session reads this flag for
// its starting touchControlsShown_ and so opens with the buttons as the player left them.
bool LevelSession::playingByTouch_ = false;

void LevelSession::prefetchBackgrounds()
{
    std::vector<std::string> pictures;
    // The list ends with a null pointer and carries no count, so the walk depends on that
    // terminator.
    for (const char* const* picture = everyBackground(); *picture; ++picture) pictures.emplace_back(*picture);
    engine::TextureCache::getInstance().prefetch(pictures);
}

void LevelSession::buildBackgrounds()
{
    const WorldLook look = lookOfLevel(mapName_);
    const engine::Size area = getContentSize();

    auto still = engine::Sprite::create(look.sky);
    still->setBlendFunc(engine::BlendFunc::DISABLE);
    // Anchored at the top right corner, so whatever the scaled picture has too much of falls off
    // the left or the bottom edge.
    still->setAnchorPoint(engine::Vec2(1, 1));
    still->setPosition(area.width, area.height);
    engine::Size picture = still->getContentSize();
    // The larger of the two ratios makes the picture cover the whole area without distortion. For
    // an area of 1136 x 640 and a picture of 800 x 600 the ratios are 1.42 and 1.07; 1.42 is
    // taken, and about 212 points of height fall below the bottom edge. A picture with an empty
    // size keeps its scale, which avoids a division by zero.
    if (picture.width > 0 && picture.height > 0)
        still->setScale(std::max(area.width / picture.width, area.height / picture.height));
    // The sky and both strips share the order -4, so their stacking rests on the sequence of the
    // addChild calls: sky first, then the far strip, then the near one.
    addChild(still, -4);

    auto far = engine::makeRef<ParallaxStrip>();
    far->setScaleBack(2);
    far->initWith(look.farLayer, area.width);
    addChild(far, -4);
    farBack_ = far.get();
    auto near = engine::makeRef<ParallaxStrip>();
    near->setScaleBack(2);
    near->setParallax(0.7f);
    near->initWith(look.nearLayer, area.width);
    addChild(near, -4);
    nearBack_ = near.get();
}

void LevelSession::buildControls()
{
    const engine::Size area = getContentSize();
    auto panel = engine::Node::create();
    // The panel is turned and shifted as a whole, so the two arrow buttons have positions in the
    // panel's own space. checkBt has to convert a touch into that space before it can tell left
    // from right.
    panel->setRotation(30);
    panel->setPosition(-34, 110);
    addChild(panel, -2);
    controlsPanel_ = panel.get();

    auto left = frame("button_left.png");
    auto right = frame("button_right.png");
    const engine::Size lw = left->getContentSize();
    const engine::Size rw = right->getContentSize();
    left->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    left->setPosition(lw.width / 2 + 50, lw.height / 2 + 40);
    right->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // This leaves 50 points between the two buttons. With pictures 100 wide, the left one is
    // centred at x 100 and spans 50 to 150, and the right one is centred at 250 and spans 200 to
    // 300.
    right->setPosition(lw.width + rw.width / 2 + 100, rw.height / 2 + 40);
    panel->addChild(left, -2);
    panel->addChild(right, -2);
    leftButton_ = left.get();
    rightButton_ = right.get();

    auto jump = frame("button_fire.png");
    const engine::Size jw = jump->getContentSize();
    jump->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    jump->setPosition(area.width - jw.width / 2 - 50, jw.height / 2 + 40);
    addChild(jump, -2);
    jumpButton_ = jump.get();

    // Each row holds the address of the member that will receive the marker, so one loop can build
    // all three. The buttons must be assigned before this table is filled, since it copies their
    // pointers.
    struct MarkerSlot {
        engine::Sprite* button;
        const char* picture;
        engine::Sprite** marker;
    } slots[] = {{leftButton_, "button_left1.png", &leftMarker_},
                 {rightButton_, "button_right1.png", &rightMarker_},
                 {jumpButton_, "button_fire1.png", &jumpMarker_}};
    for (const MarkerSlot& slot : slots) {
        auto marker = frame(slot.picture);
        marker->setAnchorPoint(engine::Vec2(0, 0));
        marker->setPosition(0, 0);
        // A marker is more than decoration: its visible flag is the held state that isLeftHeld,
        // isRightHeld and isJumpMarkerShown report. Hiding it means letting go, so it must start
        // hidden.
        marker->setVisible(false);
        slot.button->addChild(marker);
        slot.button->setCascadeOpacityEnabled(true);
        // The opacity starts at zero even when the button is visible; showTouchControls sets
        // kTouchOpacity when it switches the buttons on. Cascading makes the marker inside fade
        // together with its button.
        slot.button->setOpacity(0);
        slot.button->setVisible(touchControlsShown_);
        *slot.marker = marker.get();
    }

    // The hints point at buttons a player at the keyboard does not see.
    if (!touchControlsShown_) return;
    auto hints = engine::Node::create();
    panel->addChild(hints, -1);
    // The hints stand 36 points outside the centres of the two buttons, one further left and one
    // further right, so they spread apart instead of crowding the gap.
    for (float x : {left->getPositionX() - 36, right->getPositionX() + 36}) {
        auto hint = hintPicture("button_jump_bound.png");
        hint->setAnchorPoint(engine::Vec2(0.5f, 0));
        hint->setPosition(x, -80);
        hints->addChild(hint);
        runHint(hint.get());
    }
    auto jumpHint = hintPicture("button_jump_bound.png");
    jumpHint->setAnchorPoint(engine::Vec2(1, 0));
    // The jump button's right edge is 50 points from the screen edge, so adding half its width and
    // 25 puts the hint's right edge 25 points from the screen edge.
    jumpHint->setPosition(jump->getPositionX() + jw.width / 2 + 25, 10);
    addChild(jumpHint, -1);
    runHint(jumpHint.get());
}

void LevelSession::buildBackAndRestart()
{
    const engine::Size area = getContentSize();
    auto makeButton = [](const char* normal, const char* pressed) {
        auto button = PictureButton::create();
        button->initWithTwoPath(frame(normal).get(), frame(pressed).get());
        button->setAnchorPoint(engine::Vec2(0, 1));
        return button;
    };
    float restartX = 6;
    // Without a screen to return to there is no back button, and restart moves into its place at x
    // 6. Otherwise restart follows the back button's right edge: a button 70 wide at x 12 ends at
    // 82, so restart starts at 88.
    if (lastScreen_) {
        auto back = makeButton("buttons_back.png", "buttons_back_selected.png");
        back->setPosition(12, area.height - 6);
        back->marginRight = 0;
        // The button only opens the menu, which pauses the round; leaving goes through the menu's
        // own choice and a confirmation.
        back->callbackClick = [this](Button*) { openPauseMenu(); };
        addChild(back, -2);
        backButton_ = back.get();
        restartX = back->getBoundingBox().getMaxX() + 6;
    }
    auto restart = makeButton("buttons_restart.png", "buttons_restart_selected.png");
    restart->setPosition(restartX, area.height - 6);
    if (backButton_) restart->marginLeft = 0;
    restart->callbackClick = [this](Button*) { confirmReturnToSave(); };
    // Hidden as well as transparent: the button appears after half a second with Show, still at
    // zero opacity, and then fades in. Its hint and text are children and fade with it through the
    // cascade.
    restart->setVisible(false);
    restart->setOpacity(0);
    restart->setCascadeOpacityEnabled(true);
    addChild(restart, -2);
    restartButton_ = restart.get();
    restart->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::Show::create(), engine::FadeIn::create(0.5f)}));

    const float h = restart->getContentSize().height;
    auto hint = hintPicture("button_left_bound.png");
    hint->setRotation(-90);
    hint->setAnchorPoint(engine::Vec2(1, 1));
    hint->setPosition(-5, h + 5);
    auto text = engine::Label::createWithTTF(tr("Refresh stage"), kFont, 32, engine::Size(440, 0),
                                             engine::TextHAlignment::RIGHT, engine::TextVAlignment::CENTER);
    text->setTextColor(engine::Color4B(91, 211, 241, 255));
    text->setBlendFunc(engine::BlendFunc::ADDITIVE);
    text->setAnchorPoint(engine::Vec2(1, 0.5f));
    // The text sits on the button, not on the hint: inside the rotated picture it would be turned
    // on its side and carried far above the button. It fades with the hint instead.
    text->setPosition(hint->getContentSize().height - 30, h / 2 - 6);
    restart->addChild(hint);
    restart->addChild(text);
    runHint(hint.get());
    runHint(text.get());
}

void LevelSession::buildHud()
{
    // Two rows on one plate: the name over the lives on the left, the clock over the coins on
    // the right. The plate is opaque, so nothing of the level ever shows behind the figures.
    const engine::Rect hud = getHudArea();
    // The inner rectangle marks the part that stretches, so the plate's corners keep their shape
    // at the size of the display.
    auto plate = engine::Scale9Sprite::createWithSpriteFrameName("hud_plate.png", engine::Rect(16, 16, 16, 16));
    plate->setContentSize(hud.size);
    plate->setAnchorPoint(engine::Vec2(0, 0));
    plate->setPosition(hud.origin);
    addChild(plate, -2);
    const float left = hud.getMinX() + kHudPadding;
    const float right = hud.getMaxX() - kHudPadding;
    // The rows are centred a quarter of the height from the top and the bottom. The plate is 80
    // high, so each row's centre lies 20 points inside its edge.
    const float upper = hud.getMaxY() - hud.size.height / 4;
    const float lower = hud.getMinY() + hud.size.height / 4;

    auto clock = frame("alarm_clock2.png");
    clock->setAnchorPoint(engine::Vec2(1, 0.5f));
    clock->setPosition(right, upper);
    addChild(clock, -2);
    auto timer = hudLabel("", 28, engine::TextHAlignment::RIGHT);
    timer->setAnchorPoint(engine::Vec2(1, 0.5f));
    // The right half of the plate is laid out from right to left: each item is placed by the
    // measured width of the one to its right, so the icon has to exist before its figure is
    // positioned.
    timer->setPosition(right - clock->getContentSize().width - 6, upper);
    addChild(timer, -2);
    timerLabel_ = timer.get();

    auto coin = frame("tile-6.png");
    coin->setAnchorPoint(engine::Vec2(1, 0.5f));
    // Scales the coin to a height of 30 whatever the picture's size: one 60 high gets 0.5. The
    // lower bound of 1 prevents a division by zero for an empty picture. The next label counts the
    // same 30 as the coin's width.
    coin->setScale(kHudIconSize / std::max(1.0f, coin->getContentSize().height));
    coin->setPosition(right, lower);
    addChild(coin, -2);
    char perLife[16];
    std::snprintf(perLife, sizeof perLife, "/%d", kCoinsPerLife);
    auto per = hudLabel(perLife, 26, engine::TextHAlignment::LEFT);
    per->setTextColor(engine::Color4B(255, 209, 102, 255));
    per->setAnchorPoint(engine::Vec2(1, 0.5f));
    per->setPosition(right - kHudIconSize - 6, lower);
    addChild(per, -2);
    auto count = hudLabel("", 28, engine::TextHAlignment::RIGHT);
    count->setAnchorPoint(engine::Vec2(1, 0.5f));
    count->setPosition(per->getPositionX() - per->getContentSize().width - 2, lower);
    addChild(count, -2);
    coinLabel_ = count.get();
    // The refresh does nothing while the label pointer is null, so it has to come after the
    // assignment; otherwise the count would stay blank until the next change.
    refreshCoinLabel();

    auto name = hudLabel(tr("Norrik"), 28, engine::TextHAlignment::LEFT);
    name->setTextColor(engine::Color4B(255, 179, 71, 255));
    name->setAnchorPoint(engine::Vec2(0, 0.5f));
    name->setPosition(left, upper);
    addChild(name, -2);
    auto livesCount = hudLabel("", 28, engine::TextHAlignment::LEFT);
    livesCount->setAnchorPoint(engine::Vec2(0, 0.5f));
    livesCount->setPosition(left, lower);
    addChild(livesCount, -2);
    livesLabel_ = livesCount.get();
    refreshLivesLabel();
}

// The one source for the plate's place, so the drawn plate and the area reported to others cannot
// drift apart. In a session of 1136 x 640 it gives x 832, y 556, width 300 and height 80, with 4
// points free on the right and at the top.
engine::Rect LevelSession::getHudArea() const
{
    const engine::Size area = getContentSize();
    return engine::Rect(area.width - kHudWidth - kHudMargin, area.height - kHudBand + kHudMargin, kHudWidth,
                        kHudBand - 2 * kHudMargin);
}

void LevelSession::refreshCoinLabel()
{
    if (coinLabel_) coinLabel_->setString(std::to_string(coins.getValue()));
}

void LevelSession::refreshLivesLabel()
{
    if (livesLabel_) livesLabel_->setString("x " + std::to_string(lives.getValue()));
}

// Hides the buttons, whatever the name suggests. The back button may be missing, hence the null
// check. touchControlsShown_ is left as it was, so a later showTouchControls call with that same
// value does not bring them back.
void LevelSession::visibleAllBt()
{
    const std::initializer_list<engine::Node*> buttons = {leftButton_, rightButton_, jumpButton_, backButton_,
                                                          restartButton_};
    for (engine::Node* n : buttons)
        if (n) n->setVisible(false);
}

// --- touches and keys ---------------------------------------------------------------------------

void LevelSession::showTouchControls(bool shown)
{
    if (kTouchScreenOnly) shown = true;
    // Recorded before the early return below, so the choice reaches the next session even when
    // nothing changes in this one.
    playingByTouch_ = shown;
    // Touches and keys call this again and again; leaving early keeps a repeated call from
    // resetting the buttons. Past this point the buttons are used without a null check, so
    // buildControls must have run.
    if (shown == touchControlsShown_) return;
    touchControlsShown_ = shown;
    for (engine::Node* button : {static_cast<engine::Node*>(leftButton_), static_cast<engine::Node*>(rightButton_),
                                 static_cast<engine::Node*>(jumpButton_)}) {
        // An action still running on the button, such as a fade, would overwrite the opacity set
        // below.
        button->stopAllActions();
        button->setVisible(shown);
        button->setOpacity(shown ? kTouchOpacity : 0);
    }
}

void LevelSession::showTitleCard()
{
    StringInGame* strings = StringInGame::sharedStringInGame();
    auto card = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_03.png", engine::Rect(40, 46, 1, 1));
    card->setContentSize(engine::Size(kTitleCardWidth, kTitleCardHeight));
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Centred in the space below the top band and then raised by 40: at a height of 640 that is
    // (640 - 88) / 2 + 40 = 316.
    card->setPosition(getContentSize().width / 2, (getContentSize().height - kHudBand) / 2 + 40);
    card->setCascadeOpacityEnabled(true);
    TimeInfo best;
    // The best time is kept in frames, 60 to the second, and the division drops the remainder:
    // 3725 frames are shown as 62 seconds.
    best.setSecondFull(static_cast<int32_t>(titleBestFrames_ / 60));
    const struct {
        std::string text;
        float size;
        engine::Color4B colour;
        float y;
    } lines[] = {
        {tr(title_), 40, engine::Color4B(215, 38, 61, 255), kTitleCardHeight - 62},
        {titleBestFrames_ > 0 ? strings->format("Best time %s", best.getString2().c_str()) : tr("No best time yet"), 26,
         engine::Color4B(80, 80, 80, 255), kTitleCardHeight / 2 - 8},
        {tr("Press a key or tap to start"), 22, engine::Color4B(139, 139, 139, 255), 40}};
    for (const auto& line : lines) {
        auto label = engine::Label::createWithTTF(line.text, kFont, line.size, engine::Size(kTitleCardWidth - 60, 0),
                                                  engine::TextHAlignment::CENTER);
        label->setTextColor(line.colour);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(kTitleCardWidth / 2, line.y);
        card->addChild(label);
    }
    addChild(card, 5);
    titleCard_ = card.get();
    waitingForStart_ = true;
    // This pause belongs to the card and is given back once, in startOnFirstInput. The flag set
    // just before it ties the two together.
    increasePause();
}

void LevelSession::startOnFirstInput()
{
    // Called for each touch and nearly each key, so the flag must let only the first one through;
    // a second decreasePause would cancel a pause held by something else.
    if (!waitingForStart_) return;
    waitingForStart_ = false;
    decreasePause();
    titleCard_->runAction(engine::Sequence::create({engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));
    // The card stays in the scene until its fade of 0.3 seconds has removed it, but the pointer is
    // cleared now so that nobody uses a card that is on its way out.
    titleCard_ = nullptr;
}

void LevelSession::onTouchesBegan(const std::vector<engine::Touch*>& touches)
{
    showTouchControls(true);
    startOnFirstInput();
    const engine::Size area = getContentSize();
    for (engine::Touch* t : touches) {
        engine::Vec2 p = convertToNodeSpace(t->getLocation());
        // Only one finger at a time owns the jump: the first to land in the right half below the
        // top fifth while no jump touch is held. In a session of 1136 x 640 a touch at (900, 200)
        // qualifies, while one at (500, 200) is left for checkBt to read as steering.
        if (input_.jumpTouch == HeroInput::kNoTouch && isLowerPart(p, area.height) && p.x >= area.width / 2) {
            input_.jumpTouch = t->getId();
            setJumpMarkerShown(true);
            jumpTouchAge_ = 0;
        }
        // All touches are kept, the jump touch included, because checkBt reads their positions
        // again later and sorts them by place. The shared reference keeps the touch alive between
        // events.
        touches_.push_back(engine::RefPtr<engine::Touch>::share(t));
    }
    checkBt();
}

// A move only works out the steering again. It neither starts nor ends a jump, so the finger that
// owns the jump keeps it even when it slides elsewhere.
void LevelSession::onTouchesMoved(const std::vector<engine::Touch*>&) { checkBt(); }

void LevelSession::onTouchesEnded(const std::vector<engine::Touch*>& touches)
{
    for (engine::Touch* t : touches) {
        if (t->getId() == input_.jumpTouch) {
            input_.jumpTouch = HeroInput::kNoTouch;
            setJumpMarkerShown(false);
        }
        // The lifted finger must leave the list before checkBt runs, or its direction would stay
        // held. Another finger on the same arrow still keeps that direction.
        std::erase_if(touches_, [t](const engine::RefPtr<engine::Touch>& held) { return held.get() == t; });
    }
    checkBt();
}

void LevelSession::checkBt()
{
    const engine::Size area = getContentSize();
    bool left = false;
    bool right = false;
    // The dividing line lies halfway between the button centres, in the panel's space. With
    // centres at 100 and 250 it is 175, so a touch at 160 steers left and one at 200 steers right.
    // There is no dead zone between the buttons.
    const float middle = (leftButton_->getPositionX() + rightButton_->getPositionX()) / 2;
    for (size_t i = touches_.size(); i-- > 0;) {
        engine::Vec2 p = convertToNodeSpace(touches_[i]->getLocation());
        if (!isLowerPart(p, area.height) || p.x >= area.width / 2) continue;
        // The half-screen test above uses session points, but the side is decided in the turned
        // panel, so the dividing line tilts along with the buttons.
        engine::Vec2 inPanel = controlsPanel_->convertToNodeSpace(touches_[i]->getLocation());
        if (inPanel.x < middle) left = true;
        else if (inPanel.x < area.width / 2) right = true;
    }
    // Both markers are worked out afresh from the fingers now down, so no finger means no
    // direction, and two fingers can hold both. This also replaces what an arrow key had set.
    leftMarker_->setVisible(left);
    rightMarker_->setVisible(right);
}

void LevelSession::onKeyPressed(engine::KeyCode key)
{
    // The markers exist only after buildControls; keys that arrive earlier are ignored.
    if (!leftMarker_) return;
    showTouchControls(false);
    // The back key opens the menu over the card instead of starting the round.
    if (key != engine::KeyCode::KEY_ESCAPE && key != engine::KeyCode::KEY_BACK) startOnFirstInput();
    // The arrows are states that last until their release, whereas a jump is noted as the frame in
    // which the key went down. The marker's flag serves as the state even while its button is
    // hidden from a keyboard player.
    if (key == engine::KeyCode::KEY_LEFT_ARROW) leftMarker_->setVisible(true);
    else if (key == engine::KeyCode::KEY_RIGHT_ARROW) rightMarker_->setVisible(true);
    else if (key == engine::KeyCode::KEY_SPACE) input_.jumpKeyFrame = static_cast<int>(frameCounter.getValue());
}

void LevelSession::onKeyReleased(engine::KeyCode key)
{
    // Letting go of the space key hides the jump marker but leaves jumpKeyFrame as it was.
    if (!leftMarker_) return;
    if (key == engine::KeyCode::KEY_LEFT_ARROW) leftMarker_->setVisible(false);
    else if (key == engine::KeyCode::KEY_RIGHT_ARROW) rightMarker_->setVisible(false);
    else if (key == engine::KeyCode::KEY_SPACE) setJumpMarkerShown(false);
}

// --- dialogs and messages -------------------------------------------------------------------------

void LevelSession::openPauseMenu()
{
    // One menu at a time, which also keeps the pause count balanced: one increase here for one
    // decrease in closePauseMenu.
    if (pauseMenu_) return;
    increasePause();
    PauseMenu::Choices choices;
    choices.resume = [this] { closePauseMenu(); };
    // The menu gives back its pause before the confirmation takes its own. Starting from a count
    // of 1, it goes to 0 and back to 1 within this one call, so no frame runs between the two.
    choices.lastSavePoint = [this] {
        closePauseMenu();
        confirmReturnToSave();
    };
    // Offered only when a handler is set. The menu is not closed here, so the round stays paused
    // behind the controls panel.
    if (onShowControls) choices.controls = [this] { onShowControls(); };
    choices.roundMap = [this] {
        closePauseMenu();
        confirmQuit();
    };
    auto menu = engine::makeRef<PauseMenu>();
    menu->initWith(std::move(choices));
    menu->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(menu, 10);
    pauseMenu_ = menu.get();
}

void LevelSession::closePauseMenu()
{
    if (!pauseMenu_) return;
    // The menu may be closing from inside one of its own buttons.
    pauseMenu_->runAction(engine::RemoveSelf::create());
    // Removal is left to an action and does not happen at once, so the menu is hidden now. With
    // the pointer cleared as well, a new menu can open before the old node is gone.
    pauseMenu_->setVisible(false);
    pauseMenu_ = nullptr;
    decreasePause();
}

void LevelSession::confirmQuit()
{
    // The dialog holds one pause and each answer gives it back, so an added answer must do the
    // same or the round would stay frozen.
    increasePause();
    showSessionDialog(
        this,
        {"Quit Game",
         "Current Life and Coin will be lose",
         0.45f,
         28,
         {{"NO", BT_LEFT, BT_COLOR_GREEN, [this] { decreasePause(); }}, {"YES", BT_RIGHT, BT_COLOR_GREEN, [this] {
                                                                             decreasePause();
                                                                             clickBack();
                                                                         }}}});
}

void LevelSession::confirmReturnToSave()
{
    increasePause();
    showSessionDialog(this,
                      {"Return to last Save Point",
                       "Will you be lost one life for this action?",
                       0.45f,
                       28,
                       {{"NO", BT_LEFT, BT_COLOR_GREEN, [this] { decreasePause(); }},
                        {"YES", BT_RIGHT, BT_COLOR_GREEN, [this] {
                             decreasePause();
                             // Lives are checked when the player answers, not when the dialog
                             // opens. With none left, a second dialog takes a new pause of its own
                             // and its OK button returns it; otherwise the restart goes ahead,
                             // with this dialog's pause already released.
                             if (lives <= 0) {
                                 increasePause();
                                 showSessionDialog(this,
                                                   {"Can't return to last Save Point",
                                                    "Sorry, you are not have life\nfor this action",
                                                    0.45f,
                                                    28,
                                                    {{"OK", BT_CENTER, BT_COLOR_GREEN, [this] { decreasePause(); }}}});
                             } else {
                                 restart();
                             }
                         }}}});
}

void LevelSession::pushLog(const std::string& text)
{
    const engine::Size area = getContentSize();
    auto panel = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_03.png", engine::Rect(40, 46, 1, 1));
    panel->setContentSize(engine::Size(400, 200));
    panel->setAnchorPoint(engine::Vec2(0.5f, 1));
    panel->setPosition(area.width / 2, area.height - 40);
    panel->setCascadeOpacityEnabled(true);
    auto label = engine::Label::createWithTTF(tr(text), kFont, 26, engine::Size(340, 0));
    label->setTextColor(engine::Color4B(139, 139, 139, 255));
    label->setAnchorPoint(engine::Vec2(0.5f, 1));
    // The text hangs from its top centre, 30 points below the panel's upper edge. Its wrap width
    // of 340 in a panel of 400 leaves 30 points on each side, and longer text grows downwards.
    label->setPosition(200, 170);
    panel->addChild(label);
    panel->setOpacity(0);
    addChild(panel, 0);
    // The message stays for about 3.3 seconds and then removes itself. It takes no pause, so the
    // round runs on beneath it.
    panel->runAction(engine::Sequence::create({engine::FadeIn::create(0.1f), engine::DelayTime::create(3),
                                               engine::FadeOut::create(0.2f), engine::RemoveSelf::create()}));
}

void LevelSession::SHOW_NEWSCORE(int round, float delay)
{
    GameController* controller = GameController::getInstance();
    // The banner hangs on the controller's notification node and not on a session, so it needs no
    // session and does not vanish with one. Without a controller or that node, nothing is shown.
    engine::Node* node = controller ? controller->getNotificationNode() : nullptr;
    if (!node) return;
    constexpr float kWidth = 600, kHeight = 122;
    auto banner = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_03.png", engine::Rect(40, 46, 1, 1));
    banner->setContentSize(engine::Size(kWidth, kHeight));
    banner->setAnchorPoint(engine::Vec2(0.5f, 1));
    banner->setPosition(node->getContentSize().width / 2, node->getContentSize().height - 10);
    banner->setCascadeOpacityEnabled(true);
    auto picture = engine::Sprite::create("ResourceCommon/avatar_defause.png");
    picture->setAnchorPoint(engine::Vec2(0, 1));
    picture->setPosition(30, 92);
    banner->addChild(picture);
    auto ring = engine::Sprite::createWithSpriteFrameName("ring.png");
    ring->setAnchorPoint(engine::Vec2(1, 1));
    ring->setPosition(kWidth, kHeight);
    banner->addChild(ring);
    StringInGame* strings = StringInGame::sharedStringInGame();
    // The name the player goes by; the login name under which the game server knows them is an
    // internal id.
    const std::string user = controller->getMyChar()->getUsername();
    // Round 0 stands for the tutorial and has its own text. For other rounds an empty name falls
    // back to a general greeting, so the first line is never blank.
    std::string text;
    if (round == 0) text = tr("Congratulations\nYou had completed tutorial");
    else if (user.empty()) text = strings->format("Congratulations\nYou got new hight score in round %d", round);
    else text = strings->format("%s\nYou got new hight score in round %d", user.c_str(), round);
    // The text keeps between the picture and the bell and may take three lines, so a long line
    // wraps instead of being cut off or hidden under the bell.
    const float textLeft = 30 + picture->getContentSize().width + 12;
    // The text gets the room left between the two pictures: with an avatar 80 wide and a ring 100
    // wide it runs from 122 to 496, a wrap width of 374.
    const float textRight = kWidth - ring->getContentSize().width - 4;
    auto label = engine::Label::createWithTTF(text, kFont, 22, engine::Size(textRight - textLeft, 0));
    label->setTextColor(engine::Color4B(120, 120, 120, 255));
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setPosition(textLeft, kHeight / 2 - 4);
    banner->addChild(label);
    banner->setOpacity(0);
    node->addChild(banner);
    // The banner is added at once but stays transparent during the delay. The sound sits inside
    // the sequence so that it plays when the banner appears, not when this function is called, and
    // its callback captures nothing that could be gone by then.
    banner->runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::FadeIn::create(0.1f),
                                                engine::CallFunc::create([] { level_sounds::unlockMap(); }),
                                                engine::DelayTime::create(6), engine::FadeOut::create(0.2f),
                                                engine::RemoveSelf::create()}));
}
