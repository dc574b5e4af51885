// The controls panel: the four actions and their keys, choosing, swapping, defaults and closing.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/key_map.h"
#include "engine/io/user_default.h"
#include "engine/text/label.h"
#include "menus/controls_panel.h"
#include "menus/start_screen.h"
#include "menus_test_support.h"
#include "ui/picture_button.h"

namespace {

// Each test starts with no stored keys and one open panel. The tests reach it as a player does, by
// taps on its buttons and by keys sent through press().
class ControlsPanelTest : public menus_support::MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // Before show(), so that the panel opens with the default keys and not with some that an
        // earlier run left behind.
        forgetKeys();
        panel = ControlsPanel::show(nullptr);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a null panel.
        ASSERT_NE(panel, nullptr);
        steps(1);
    }
    void TearDown() override
    {
        forgetKeys();
        MenusTest::TearDown();
    }
    // The store's file outlives the engine between tests: no test leaves its keys to the next.
    static void forgetKeys()
    {
        engine::UserDefault& store = engine::UserDefault::getInstance();
        for (const char* key : {"keys_run_left", "keys_run_right", "keys_jump", "keys_back"}) store.deleteValueForKey(key);
        store.flush();
    }
    static void tapOn(engine::Node* button)
    {
        const engine::Size size = button->getContentSize();
        // The middle is worked out in the button's own space and then turned into world
        // coordinates: a button of 200 by 60 is tapped at its local (100, 30), wherever it stands.
        tap(button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        steps(1);
    }
    // A key as the window delivers it: the capture first, then the game's key map.
    void press(SDL_Keycode key)
    {
        // A key the capture takes goes no further: the game hears no press and no step runs. That
        // is why the Escape which ends a wait does not reach the panel as its closing key.
        if (engine::KeyMap::getInstance().offerPress(key)) return;
        const engine::KeyCode code = engine::KeyMap::getInstance().translate(key);
        input().handleKeyPressed(code);
        input().handleKeyReleased(code);
        steps(1);
    }
    std::string keysShown(PlayerAction action) const { return panel->getKeyLabel(action)->getString(); }
    // Compares addresses and never looks inside panel, so it can still be asked once the panel has
    // closed.
    bool panelIsUp() const
    {
        for (engine::Node* child : uiLayer()->getChildren())
            if (child == panel) return true;
        return false;
    }

    ControlsPanel* panel = nullptr;
};

TEST_F(ControlsPanelTest, ListsTheFourActionsWithTheirKeys)
{
    EXPECT_EQ(keysShown(PlayerAction::RUN_LEFT), "Left / A");
    EXPECT_EQ(keysShown(PlayerAction::RUN_RIGHT), "Right / D");
    EXPECT_EQ(keysShown(PlayerAction::JUMP), "Space / Up / W");
    EXPECT_EQ(keysShown(PlayerAction::BACK), "Escape");
    // Positions grow upward, so the row listed first has the larger y.
    EXPECT_GT(panel->getKeyButton(PlayerAction::RUN_LEFT)->getPositionY(),
              panel->getKeyButton(PlayerAction::BACK)->getPositionY()) << "in reading order";
}

TEST_F(ControlsPanelTest, AChosenKeyIsStoredAndHeardAtOnce)
{
    tapOn(panel->getKeyButton(PlayerAction::JUMP));
    ASSERT_EQ(panel->getWaitingAction(), PlayerAction::JUMP);
    EXPECT_EQ(keysShown(PlayerAction::JUMP), ControlsPanel::kWaitingText);
    press(SDLK_j);
    EXPECT_FALSE(panel->getWaitingAction());
    EXPECT_EQ(keysShown(PlayerAction::JUMP), "J");
    // The game goes on listening for KEY_SPACE; the key map turns J into it. Space itself now
    // gives nothing, because the chosen key replaces the action's whole list instead of joining
    // it.
    EXPECT_EQ(engine::KeyMap::getInstance().translate(SDLK_j), engine::KeyCode::KEY_SPACE);
    EXPECT_EQ(engine::KeyMap::getInstance().translate(SDLK_SPACE), engine::KeyCode::KEY_NONE);
    // Loads a new set from the store instead of asking the panel, so a choice kept by the panel
    // alone would fail here.
    EXPECT_EQ(KeyBindings::load(engine::UserDefault::getInstance()).keysOf(PlayerAction::JUMP),
              std::vector<SDL_Keycode>{SDLK_j})
        << "in the user defaults, for the next start";
}

TEST_F(ControlsPanelTest, EscapeWhileWaitingGivesUpAndLeavesThePanelOpen)
{
    tapOn(panel->getKeyButton(PlayerAction::RUN_LEFT));
    press(SDLK_ESCAPE);
    EXPECT_FALSE(panel->getWaitingAction());
    EXPECT_EQ(panel->getBindings(), KeyBindings::defaults());
    EXPECT_EQ(keysShown(PlayerAction::RUN_LEFT), "Left / A");
    EXPECT_TRUE(panelIsUp()) << "the Escape that gave up does not also close the panel";

    // With no wait left, this press passes the capture, is translated and arrives as an ordinary
    // key.
    press(SDLK_ESCAPE);
    EXPECT_FALSE(panelIsUp()) << "the next one does";
}

TEST_F(ControlsPanelTest, AKeyOfAnotherActionSwapsAndBothRowsShowIt)
{
    tapOn(panel->getKeyButton(PlayerAction::RUN_LEFT));
    press(SDLK_d);
    EXPECT_EQ(keysShown(PlayerAction::RUN_LEFT), "D");
    // D leaves the right action, which keeps Right, and the keys the left action had before, Left
    // and A, are added behind it. No key is lost and none serves two actions.
    EXPECT_EQ(keysShown(PlayerAction::RUN_RIGHT), "Right / Left / A");
    EXPECT_EQ(engine::KeyMap::getInstance().translate(SDLK_a), engine::KeyCode::KEY_RIGHT_ARROW);
}

TEST_F(ControlsPanelTest, AKeyNoActionMayHaveKeepsItWaiting)
{
    tapOn(panel->getKeyButton(PlayerAction::JUMP));
    // A refused key does not end the wait, so K is taken below without a second tap on the button.
    press(SDLK_F11);
    EXPECT_EQ(panel->getWaitingAction(), PlayerAction::JUMP);
    press(SDLK_k);
    EXPECT_EQ(keysShown(PlayerAction::JUMP), "K");
}

TEST_F(ControlsPanelTest, DefaultsBringTheGamesOwnKeysBack)
{
    // Escape is first replaced by Q so that the defaults have something to restore; the tap on the
    // jump row then leaves a wait open for them to end.
    tapOn(panel->getKeyButton(PlayerAction::BACK));
    press(SDLK_q);
    tapOn(panel->getKeyButton(PlayerAction::JUMP));
    // Guards the index below: the second of the two buttons is the one for the defaults.
    ASSERT_EQ(panel->getButtons().size(), 2u);
    tapOn(panel->getButtons()[1]);
    EXPECT_FALSE(panel->getWaitingAction()) << "the defaults end the wait";
    EXPECT_FALSE(engine::KeyMap::getInstance().isCapturing());
    EXPECT_EQ(panel->getBindings(), KeyBindings::defaults());
    EXPECT_EQ(keysShown(PlayerAction::BACK), "Escape");
    EXPECT_EQ(engine::KeyMap::getInstance().translate(SDLK_ESCAPE), engine::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(KeyBindings::load(engine::UserDefault::getInstance()), KeyBindings::defaults());
}

TEST_F(ControlsPanelTest, ThePadsBackClosesItAndItsWaitEndsWithIt)
{
    tapOn(panel->getKeyButton(PlayerAction::JUMP));
    // Goes straight to the input and not through press(), which would offer it to the waiting
    // capture first.
    input().handleKeyPressed(engine::KeyCode::KEY_BACK);
    input().handleKeyReleased(engine::KeyCode::KEY_BACK);
    steps(1);
    EXPECT_FALSE(panelIsUp());
    EXPECT_FALSE(engine::KeyMap::getInstance().isCapturing()) << "the next screen hears its keys";
}

TEST_F(ControlsPanelTest, OpensFromTheSettingsCornerWithTheStoredKeys)
{
    // The fixture's panel has to go first, or the search below could find it instead of the one
    // the button opens. The key is then stored without any panel, so the "L" at the end can come
    // from nowhere but the store.
    panel->removeFromParent();
    KeyBindings stored = KeyBindings::defaults();
    stored.assign(PlayerAction::RUN_RIGHT, SDLK_l);
    stored.save(engine::UserDefault::getInstance());
    auto start = StartScreen::create();
    uiLayer()->addChild(start);
    steps(100);
    tapOn(start->getSettingsButton());
    tapOn(start->getControlsButton());
    drawFrame();
    steps(1);
    ControlsPanel* opened = nullptr;
    for (engine::Node* child : uiLayer()->getChildren())
        if (auto* found = dynamic_cast<ControlsPanel*>(child)) opened = found;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getKeyLabel(PlayerAction::RUN_RIGHT)->getString(), "L");
    drawFrame();
    savePicture("controls_panel.png");
}

} // namespace
