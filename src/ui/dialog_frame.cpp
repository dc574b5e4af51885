/*
 * Builds a modal message box whose parts are placed by the background's size, so initWith has to
 * run before a title, text, button or backdrop is added. A blurred picture stands in for the
 * screen behind, and the visible nodes of the UI layer are hidden and remembered until the
 * destructor shows them again. The box is left through a button's callback, through the back key,
 * which borrows such a callback, or through a tap outside when that was asked for.
 */
#include "ui/dialog_frame.h"

#include "core/string_in_game.h"
#include "engine/actions/actions_instant.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "net/game_hub.h"
#include "ui/back_key.h"
#include "ui/node_visibility.h"
#include "ui/picture_button.h"
#include "ui/sprite_blur.h"

namespace {

constexpr const char* kBackground = "common_back/dialog_back_02.png";
constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr const char* kButtonNormal = "dialog_bt_01.png";
constexpr const char* kButtonPressed = "dialog_bt_02.png";
constexpr float kWrapWidth = 440;
// The backdrop is baked at a fifth of the screen: cheap to blur, and a blur hides the lost detail.
constexpr float kBackdropReduction = 5;
constexpr float kBackdropRadius = 11;
constexpr float kBackdropSamples = 11;

engine::RefPtr<engine::Label> wrappedLabel(const std::string& text, float fontSize)
{
    auto label = engine::Label::createWithTTF(text, kFont, fontSize, engine::Size(kWrapWidth, 0),
                                              engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

} // namespace

// The hidden nodes return on destruction, not on removal: a reference still held to a removed
// dialog keeps them hidden.
DialogFrame::~DialogFrame()
{
    if (!hiddenNodes_) return;
    for (auto& node : *hiddenNodes_) node->setVisible(true);
    hiddenNodes_.reset();
}

bool DialogFrame::initWith()
{
    auto background = engine::Sprite::create(kBackground);
    setContentSize(background->getContentSize());
    setAnchorPoint({0.5f, 0.5f});
    background->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    addChild(background);
    listenForBack(this, [this] { pressBackButton(); });
    return true;
}

void DialogFrame::pressBackButton()
{
    if (!backButton_ || !backButton_->callbackClick) {
        if (closesOnTapOutside_) removeFromParent();
        return;
    }
    // A copy: the answer may take the dialog, and the button with it, away while it runs.
    auto click = backButton_->callbackClick;
    // Called directly, the answer runs at once, without processClick's sound or its wait for the
    // next frame.
    click(backButton_);
}

DialogFrame* DialogFrame::setTitle(const std::string& title)
{
    if (title_) {
        title_->setString(tr(title));
        return this;
    }
    auto label = wrappedLabel(tr(title), 26);
    label->setPosition(getContentSize().width * 0.5f, getContentSize().height - 36);
    label->enableOutline(engine::Color4B(0, 0, 0, 80), 2);
    addChild(label);
    title_ = label.get();
    return this;
}

DialogFrame* DialogFrame::setText(const std::string& text, float yFactor, float fontSize)
{
    // A later call changes the wording alone; the yFactor and fontSize of the first call stay.
    if (text_) {
        text_->setString(tr(text));
        return this;
    }
    auto label = wrappedLabel(tr(text), fontSize);
    label->setPosition(getContentSize().width * 0.5f, getContentSize().height * yFactor);
    label->setColor(engine::Color3B{139, 139, 139});
    addChild(label);
    text_ = label.get();
    return this;
}

DialogFrame* DialogFrame::createBt(const std::string& text, BT_TYPE type, BT_COLOR, Callback callback,
                                   int32_t autoClickSeconds)
{
    auto button = PictureButton::create();
    button->initWithTwoPath(kButtonNormal, kButtonPressed);
    button->setAnchorPoint({0.5f, 0.5f});
    float x = getContentSize().width * 0.5f;
    if (type == BT_LEFT) {
        x = getContentSize().width * 0.28f;
        button->marginRight = 0; // keeps the hit area out of the right-hand button
    } else if (type == BT_RIGHT) {
        x = getContentSize().width * 0.72f;
        button->marginLeft = 0;
    }
    button->setPosition(x, 18);
    if (autoClickSeconds < 1) {
        button->addText(text, 24, engine::Color3B::WHITE, 0);
    } else {
        button->addTextAndClickAffterTime(text, autoClickSeconds, 23, engine::Color3B{185, 185, 185}, 2);
    }
    button->callbackClick = [this, callback = std::move(callback)](Button*) {
        if (callback) callback(this);
    };
    addChild(button);
    buttons_.push_back(button.get());
    // Adding YES on the right and then NO on the left makes back answer NO. With right buttons
    // alone this stays null, and pressBackButton goes by the tap-outside rule.
    if (!backButton_ && type != BT_RIGHT) backButton_ = button.get();
    return this;
}

DialogFrame* DialogFrame::setCenter()
{
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    setPosition(visible.width * 0.5f, visible.height * 0.5f);
    return this;
}

DialogFrame* DialogFrame::setCenterDirectorAddBack(engine::Texture2D* screen, bool blockTouches)
{
    setCenter();
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    if (screen) {
        auto backdrop = SpriteBlur::createSpriteStatic(screen, kBackdropReduction, kBackdropRadius, kBackdropSamples);
        if (backdrop) {
            backdrop->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
            // Stretches the reduced picture back over the view: one 200 wide on a view 1000 wide
            // gets scale 5. It covers the screen only while the frame stays where setCenter put
            // it.
            backdrop->setScale(visible.width / backdrop->getContentSize().width,
                               visible.height / backdrop->getContentSize().height);
            addChild(backdrop, -1);
        }
    }
    // A second call adds to the same list; the nodes hidden by the first are no longer visible and
    // would be forgotten with a new one.
    if (!hiddenNodes_) hiddenNodes_ = std::make_unique<std::vector<engine::RefPtr<engine::Node>>>();
    if (GameHub* controller = GameHub::sharedGameHub()) {
        for (engine::Node* child : controller->getUINode()->getChildren()) {
            // Nodes that were hidden already stay off the list, or the destructor would reveal
            // them. Listed ones are held by reference, so they outlive leaving the layer.
            if (child == this || !child->isVisible()) continue;
            hiddenNodes_->push_back(engine::RefPtr<engine::Node>::share(child));
            child->setVisible(false);
        }
    }
    if (blockTouches) createTouch();
    return this;
}

void DialogFrame::makeListener(bool closeOnTapOutside)
{
    // The first call decides. After setCenterDirectorAddBack with blockTouches,
    // createTouchTouchOutToRemove changes nothing, so a dialog meant to close on an outside tap
    // passes false there.
    if (listener_) return;
    closesOnTapOutside_ = closeOnTapOutside;
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this, closeOnTapOutside](engine::Touch* touch, engine::Event*) {
        if (!isVisibleWithAncestors(this)) return false;
        if (closeOnTapOutside) {
            const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
            const engine::Size& size = getContentSize();
            // Only the start of the tap counts: a finger that goes down on the panel and lifts
            // outside does not close it. The edges belong to the panel.
            beganOutside_ = p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height;
        }
        return true;
    };
    if (closeOnTapOutside) {
        listener_->onTouchEnded = [this](engine::Touch*, engine::Event*) {
            if (!beganOutside_) return;
            // Removal is left to an action, so the frame is not taken away from inside its own
            // listener's call.
            runAction(engine::CallFunc::create([this] { removeFromParent(); }));
        };
    }
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

DialogFrame* DialogFrame::createTouch()
{
    makeListener(false);
    return this;
}

DialogFrame* DialogFrame::createTouchTouchOutToRemove()
{
    makeListener(true);
    return this;
}
