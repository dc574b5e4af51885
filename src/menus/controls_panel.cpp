/*
 * Lets the player rebind keys through one row per action, working on the panel's own copy of the
 * bindings. chooseKey notes the action in waiting_ and arms a capture in the key map; keyChosen
 * receives the key, assigns it, and has keep store and apply the result. showKeys redraws the rows
 * from bindings_ and waiting_ after each step. A set waiting_ stands for a capture still pending,
 * and the destructor and restoreDefaults rely on that to know when to cancel one.
 */
#include "menus/controls_panel.h"

#include "controller/game_controller.h"
#include "engine/input/key_map.h"
#include "engine/io/user_default.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/text/label.h"
#include "ui/picture_button.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr const char* kKeyWell = "ResourceCommon/input_name.png";
const engine::Rect kKeyWellInsets(22, 19, 1, 1);
const engine::Size kKeyBoxSize(250, 40);
constexpr float kTopRowY = 252;
// Boxes 40 high at a step of 50 leave a gap of 10, so addRow gives each button a margin of 5 above
// and below, and neighbours meet without overlapping.
constexpr float kRowStep = 50;
constexpr float kNameX = 44;
constexpr float kKeyBoxX = 372;
const engine::Color3B kPanelText{139, 139, 139};
const engine::Color3B kWaitingColour{255, 209, 102};
// The pressed well glows icy.
const engine::Color3B kPressedWell{191, 233, 255};

engine::RefPtr<engine::Node> keyWell(const engine::Color3B& tint)
{
    auto well = engine::Scale9Sprite::create(kKeyWell, engine::Rect(), kKeyWellInsets);
    well->setContentSize(kKeyBoxSize);
    well->setColor(tint);
    return well;
}

} // namespace

ControlsPanel* ControlsPanel::show(engine::Texture2D* screen)
{
    GameController* controller = GameController::getInstance();
    if (!controller) return nullptr;
    auto panel = engine::makeRef<ControlsPanel>();
    panel->initWithBindings(KeyBindings::load(engine::UserDefault::getInstance()));
    panel->setCenterDirectorAddBack(screen, true);
    // The UI node keeps the panel alive from here on; the pointer returned owns nothing and is
    // good only while the panel stays in the scene.
    controller->getUINode()->addChild(panel);
    return panel.get();
}

ControlsPanel::~ControlsPanel()
{
    // A capture left behind would swallow the next key of whatever screen comes next.
    if (waiting_) engine::KeyMap::getInstance().cancelCapture();
}

bool ControlsPanel::initWithBindings(const KeyBindings& bindings)
{
    // A filled first row means the panel is already built, so a second call is refused before it
    // can add the rows again.
    if (rows_[0].button || !initWith()) return false;
    bindings_ = bindings;
    setTitle("Controls");
    // The four rows stand at 252, 202, 152 and 102.
    float y = kTopRowY;
    for (PlayerAction action : kPlayerActions) {
        addRow(action, y);
        y -= kRowStep;
    }
    // OK first: the back key answers with the first left button.
    createBt(
        "OK", BT_LEFT, BT_COLOR_GREEN, [](DialogFrame* panel) { panel->removeFromParent(); }, 0);
    createBt(
        "DEFAULTS", BT_RIGHT, BT_COLOR_BLUE, [this](DialogFrame*) { restoreDefaults(); }, 0);
    // Has to follow the loop above, since it writes into the key label of each row.
    showKeys();
    return true;
}

void ControlsPanel::addRow(PlayerAction action, float y)
{
    auto name = engine::Label::createWithTTF(playerActionName(action), kFont, 24);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(kNameX, y);
    name->setColor(kPanelText);
    addChild(name);

    auto button = PictureButton::create();
    button->initWithTwoPath(keyWell(engine::Color3B::WHITE).get(), keyWell(kPressedWell).get());
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(kKeyBoxX, y);
    // Rows stand close together: a tap belongs to the row it lands on.
    button->marginTop = button->marginBottom = (kRowStep - kKeyBoxSize.height) * 0.5f;
    button->callbackClick = [this, action](Button*) { chooseKey(action); };
    auto keys = engine::Label::createWithTTF("", kFont, 22);
    keys->setPosition(kKeyBoxSize.width * 0.5f, kKeyBoxSize.height * 0.5f);
    button->addChild(keys);
    addChild(button);
    // The action's numeric value is its slot, and the getters look rows up the same way, so the
    // values must stay below the size of kPlayerActions.
    rows_[size_t(action)] = {button.get(), keys.get()};
}

void ControlsPanel::chooseKey(PlayerAction action)
{
    // Set before the capture is armed, because keyChosen reads waiting_ without testing it.
    waiting_ = action;
    engine::KeyMap::getInstance().captureNextKey([this](engine::KeyboardKey key) { keyChosen(key); });
    showKeys();
}

void ControlsPanel::keyChosen(engine::KeyboardKey key)
{
    const PlayerAction action = *waiting_;
    // The capture is used up once a key arrives. Clearing this now lets showKeys print the keys
    // again; a refused key sets it anew through chooseKey.
    waiting_.reset();
    if (key != engine::keys::ESCAPE) {
        // A key no action may have leaves the panel waiting for another one.
        if (!bindings_.assign(action, key)) {
            chooseKey(action);
            return;
        }
        keep();
    }
    showKeys();
}

void ControlsPanel::restoreDefaults()
{
    // A capture left armed would call keyChosen with waiting_ empty.
    if (waiting_) engine::KeyMap::getInstance().cancelCapture();
    waiting_.reset();
    bindings_ = KeyBindings::defaults();
    keep();
    showKeys();
}

void ControlsPanel::keep()
{
    engine::UserDefault& store = engine::UserDefault::getInstance();
    bindings_.save(store);
    // Flushing writes the change out now, and applyTo then makes the running game follow the same
    // keys.
    store.flush();
    bindings_.applyTo(engine::KeyMap::getInstance());
}

void ControlsPanel::showKeys()
{
    // All rows are redrawn, since an assignment can swap keys and so change two of them.
    for (PlayerAction action : kPlayerActions) {
        engine::Label* keys = getKeyLabel(action);
        // An empty waiting_ equals no action, so each row then shows its keys.
        const bool waiting = waiting_ == action;
        keys->setString(waiting ? kWaitingText : bindings_.keysText(action));
        keys->setColor(waiting ? kWaitingColour : engine::Color3B::WHITE);
    }
}
