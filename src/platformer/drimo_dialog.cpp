/*
 * Shows a modal message box and runs the action of the button chosen by touch or key.
 * showDrimoDialog hands the dialog to the installed presenter, or builds it from nodes when none
 * is set. Both listeners of the built dialog end in press(), which removes the dialog before it
 * runs the action. The order of the buttons matters: keys pick the first or the last one.
 */
#include "platformer/drimo_dialog.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/scale9_sprite.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr float kWidth = 560;
constexpr float kHeight = 320;

// The static is built on the first call, so a presenter may be set at any time, even before main()
// runs.
DrimoDialogPresenter& presenter()
{
    static DrimoDialogPresenter instance;
    return instance;
}

engine::Color4B buttonColour(int colour)
{
    switch (colour) {
    case 2: return {61, 142, 88, 255};
    case 3: return {180, 58, 58, 255};
    default: return {70, 96, 160, 255};
    }
}

// Runs a button: the dialog goes first, so an action that closes the session finds no dialog.
void press(engine::Node* dialog, const DrimoDialogButton& button)
{
    // Leaving the parent can drop the last reference to the dialog, so one is held here until the
    // action has run.
    engine::RefPtr<engine::Node> keep = engine::RefPtr<engine::Node>::share(dialog);
    // Copied before the removal: button lies in the spec captured by a listener, and may go away
    // with the dialog.
    std::function<void()> action = button.onPress;
    dialog->removeFromParent();
    if (action) action();
}

void showOnScreen(engine::Node* parent, const DrimoDialog& spec)
{
    auto dialog = engine::Node::create();
    const engine::Size area = parent->getContentSize();
    dialog->setContentSize(area);

    auto shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), area.width, area.height);
    dialog->addChild(shade);
    auto panel = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_03.png", engine::Rect(40, 46, 1, 1));
    panel->setContentSize(engine::Size(kWidth, kHeight));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(area.width / 2, area.height / 2);
    dialog->addChild(panel);

    auto title = engine::Label::createWithTTF(spec.title, kFont, 40);
    title->setTextColor(engine::Color4B(120, 120, 120, 255));
    title->setAnchorPoint(engine::Vec2(0.5f, 1));
    title->setPosition(kWidth / 2, kHeight - 28);
    panel->addChild(title);
    auto rule = engine::LayerColor::create(engine::Color4B(215, 38, 61, 255), kWidth - 120, 3);
    // The line is 440 wide and starts at 60, which leaves a margin of 60 on both sides of the 560
    // panel.
    rule->setPosition(60, kHeight - 86);
    panel->addChild(rule);
    // The text size is given for a scale; the label is made at the scaled size directly.
    auto text = engine::Label::createWithTTF(spec.text, kFont, std::max(22.f, spec.textSize * spec.textScale * 2),
                                             engine::Size(kWidth - 80, 120), engine::TextHAlignment::CENTER,
                                             engine::TextVAlignment::CENTER);
    text->setTextColor(engine::Color4B(139, 139, 139, 255));
    text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    text->setPosition(kWidth / 2, kHeight / 2 + 10);
    panel->addChild(text);

    std::vector<engine::RefPtr<engine::Node>> buttons;
    for (const DrimoDialogButton& b : spec.buttons) {
        auto back = engine::LayerColor::create(buttonColour(b.colour), 170, 56);
        // Buttons are 170 wide. On the 560 panel the left one spans 80 to 250, the right one 310
        // to 480 and a centred one 195 to 365, so left and right fit together while a centred one
        // overlaps both.
        float x = b.place == kDrimoButtonLeft ? kWidth / 2 - 200 : b.place == kDrimoButtonRight ? kWidth / 2 + 30 : kWidth / 2 - 85;
        back->setPosition(x, 26);
        auto label = engine::Label::createWithTTF(b.label, kFont, 30);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(85, 28);
        back->addChild(label);
        panel->addChild(back);
        buttons.push_back(back);
    }

    // The listeners capture plain pointers; a counted reference to the dialog would keep it alive
    // for as long as its own listener exists.
    engine::Node* self = dialog.get();
    engine::Node* panelNode = panel.get();
    auto touch = engine::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    // Accepting every touch, with swallowing on, is what makes the dialog modal, also outside the
    // panel.
    touch->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    touch->onTouchEnded = [self, panelNode, buttons, spec](engine::Touch* t, engine::Event*) {
        // The buttons are children of the panel, so their boxes are compared in panel coordinates.
        // Where the finger lifts decides, not where it went down.
        engine::Vec2 p = panelNode->convertToNodeSpace(t->getLocation());
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->getBoundingBox().containsPoint(p)) {
                // The dialog may be gone after this call, so the loop must not go on.
                press(self, spec.buttons[i]);
                return;
            }
    };
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [self, spec](engine::KeyCode key, engine::Event*) {
        if (spec.buttons.empty()) return;
        // Enter and Space take the last button, Escape and Back the first. With one button, all
        // four do the same.
        if (key == engine::KeyCode::KEY_ENTER || key == engine::KeyCode::KEY_SPACE) press(self, spec.buttons.back());
        else if (key == engine::KeyCode::KEY_ESCAPE || key == engine::KeyCode::KEY_BACK) press(self, spec.buttons.front());
    };
    if (auto* dispatcher = engine::Director::getInstance().getEventDispatcher()) {
        dispatcher->addEventListenerWithSceneGraphPriority(touch, self);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, self);
    }
    parent->addChild(dialog, 100);
}

} // namespace

void setDrimoDialogPresenter(DrimoDialogPresenter p) { presenter() = std::move(p); }

void showDrimoDialog(engine::Node* parent, const DrimoDialog& dialog)
{
    if (!parent) return;
    // An empty std::function tests false, which is how setting an empty presenter brings the
    // on-screen dialog back.
    if (presenter()) presenter()(parent, dialog);
    else showOnScreen(parent, dialog);
}
