// The player's key bindings: choosing and swapping, reserved keys, names, the key map and storage.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <filesystem>

#include "../support/case_name.h"
#include "../support/test_folder.h"
#include "engine/input/key_map.h"
#include "engine/io/file_utils.h"
#include "engine/io/user_default.h"
#include "ui/key_bindings.h"

namespace {

namespace fs = std::filesystem;
using Keys = std::vector<SDL_Keycode>;

// Checks how KeyBindings gives keys to the four player actions, refuses reserved keys, names them,
// fills the engine's key map and survives a save and load. The assignment rules come as a table
// run through one parameterised test, in which each case starts from the defaults. The storage
// tests share a fixture that gives each test its own folder, so no stored file carries over
// between them.
struct AssignCase {
    const char* name;
    PlayerAction action;
    SDL_Keycode key;
    // The keys of run left, run right, jump and back afterwards.
    Keys left, right, jump, back;
};

// The second case shows the swap in full: run left takes D and gives up Left and A. Run right
// loses D, keeps Right and gets those two appended, which makes Right, Left, A.
const AssignCase kAssignCases[] = {
    {"a free key replaces all of the action's keys", PlayerAction::JUMP, SDLK_j,
     {SDLK_LEFT, SDLK_a}, {SDLK_RIGHT, SDLK_d}, {SDLK_j}, {SDLK_ESCAPE}},
    {"a key of another action swaps with this one's keys", PlayerAction::RUN_LEFT, SDLK_d,
     {SDLK_d}, {SDLK_RIGHT, SDLK_LEFT, SDLK_a}, {SDLK_SPACE, SDLK_UP, SDLK_w}, {SDLK_ESCAPE}},
    {"taking back's only key gives back the jump keys", PlayerAction::JUMP, SDLK_ESCAPE,
     {SDLK_LEFT, SDLK_a}, {SDLK_RIGHT, SDLK_d}, {SDLK_ESCAPE}, {SDLK_SPACE, SDLK_UP, SDLK_w}},
    {"one of its own keys leaves the action that key alone", PlayerAction::JUMP, SDLK_UP,
     {SDLK_LEFT, SDLK_a}, {SDLK_RIGHT, SDLK_d}, {SDLK_UP}, {SDLK_ESCAPE}},
};

class KeyAssignment : public ::testing::TestWithParam<AssignCase> {};

TEST_P(KeyAssignment, GivesTheKeyAndSwapsWhatItTook)
{
    const AssignCase& c = GetParam();
    KeyBindings bindings = KeyBindings::defaults();
    ASSERT_TRUE(bindings.assign(c.action, c.key));
    // All four actions are compared, so a change to one that should have stayed as it was fails
    // too. The order of the keys counts.
    EXPECT_EQ(bindings.keysOf(PlayerAction::RUN_LEFT), c.left);
    EXPECT_EQ(bindings.keysOf(PlayerAction::RUN_RIGHT), c.right);
    EXPECT_EQ(bindings.keysOf(PlayerAction::JUMP), c.jump);
    EXPECT_EQ(bindings.keysOf(PlayerAction::BACK), c.back);
}

// The case names are sentences, while GoogleTest accepts just letters, digits and underscores in a
// parameter name; CaseNamedByWords supplies the names.
INSTANTIATE_TEST_SUITE_P(Rules, KeyAssignment, ::testing::ValuesIn(kAssignCases), CaseNamedByWords());

TEST(KeyBindings, KeysTheWindowAndTextBoxesNeedCannotBeTaken)
{
    for (SDL_Keycode key : {SDLK_F11, SDLK_RETURN, SDLK_KP_ENTER, SDLK_BACKSPACE, SDLK_TAB, SDLK_DELETE, SDLK_AC_BACK}) {
        KeyBindings bindings = KeyBindings::defaults();
        EXPECT_FALSE(bindings.assign(PlayerAction::JUMP, key)) << SDL_GetKeyName(key);
        // A refused key must leave everything as it was, with no half-done swap.
        EXPECT_EQ(bindings, KeyBindings::defaults());
    }
}

TEST(KeyBindings, NamesTheKeysAsTheKeyboardShowsThem)
{
    const KeyBindings bindings = KeyBindings::defaults();
    // The names follow the stored order of the keys, joined by " / ".
    EXPECT_EQ(bindings.keysText(PlayerAction::RUN_LEFT), "Left / A");
    EXPECT_EQ(bindings.keysText(PlayerAction::JUMP), "Space / Up / W");
    EXPECT_EQ(bindings.keysText(PlayerAction::BACK), "Escape");
}

TEST(KeyBindings, GoIntoTheKeyMapUnderTheGameKeysTheLevelListensTo)
{
    KeyBindings bindings = KeyBindings::defaults();
    bindings.assign(PlayerAction::JUMP, SDLK_j);
    bindings.assign(PlayerAction::BACK, SDLK_q);
    engine::KeyMap map;
    bindings.applyTo(map);
    // Whatever key the player picks, the level still hears KEY_SPACE for a jump. The replaced
    // Space key then translates to KEY_NONE.
    EXPECT_EQ(map.translate(SDLK_j), engine::KeyCode::KEY_SPACE);
    EXPECT_EQ(map.translate(SDLK_SPACE), engine::KeyCode::KEY_NONE);
    EXPECT_EQ(map.translate(SDLK_q), engine::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(map.translate(SDLK_ESCAPE), engine::KeyCode::KEY_NONE);
    EXPECT_EQ(map.translate(SDLK_a), engine::KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(map.translate(SDLK_AC_BACK), engine::KeyCode::KEY_BACK) << "the phone's back key always goes back";
}

class StoredKeyBindings : public ::testing::Test {
protected:
    std::string storePath() const { return (dir_ / "UserDefault.json").string(); }

    // Made together with the fixture, when the current test's name is already known; TestFolder
    // needs it for the path.
    test_support::TestFolder dir_{"key_bindings_test"};
};

TEST_F(StoredKeyBindings, ComeBackAfterARestart)
{
    KeyBindings chosen = KeyBindings::defaults();
    chosen.assign(PlayerAction::RUN_LEFT, SDLK_d);
    chosen.assign(PlayerAction::JUMP, SDLK_LCTRL);
    {
        engine::UserDefault store(storePath());
        chosen.save(store);
        ASSERT_TRUE(store.flush());
    }
    engine::UserDefault next(storePath());
    EXPECT_EQ(KeyBindings::load(next), chosen);
}

TEST_F(StoredKeyBindings, NothingStoredMeansTheDefaults)
{
    engine::UserDefault store(storePath());
    // The test folder was emptied at the start, so there is no file to read here.
    EXPECT_EQ(KeyBindings::load(store), KeyBindings::defaults());
}

TEST_F(StoredKeyBindings, AnythingDamagedMeansTheDefaults)
{
    // Keys are stored as decimal key codes separated by commas. 13 is Return, which assign()
    // refuses, and 97 is A, which run left already holds by default.
    const struct {
        const char* what;
        const char* key;
        const char* value;
    } damages[] = {
        {"not a number", "keys_jump", "space"},
        {"an empty list", "keys_jump", ""},
        {"a trailing comma", "keys_jump", "32,"},
        {"a key no action may have", "keys_jump", "13"},
        {"one key for two actions", "keys_jump", "97"},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        engine::UserDefault store(storePath());
        // Writes a valid entry for each action first, so that the one damaged value alone decides
        // the result.
        KeyBindings::defaults().save(store);
        store.setStringForKey(damage.key, damage.value);
        EXPECT_EQ(KeyBindings::load(store), KeyBindings::defaults());
    }
}

} // namespace
