// SDL input: keys, game-pad buttons and sticks, and window and finger points in design units.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "../../support/case_name.h"
#include "input/sdl_input.h"

namespace {

using engine::KeyCode;

// Several keys share one code, and a key outside the table gives KEY_NONE instead of a
// neighbouring value: F12 still maps, F13 does not.
TEST(SdlInput, KeysMapToTheGameKeys)
{
    struct Case {
        SDL_Keycode key;
        KeyCode expected;
    } cases[] = {
        {SDLK_LEFT, KeyCode::KEY_LEFT_ARROW},   {SDLK_a, KeyCode::KEY_LEFT_ARROW},
        {SDLK_RIGHT, KeyCode::KEY_RIGHT_ARROW}, {SDLK_d, KeyCode::KEY_RIGHT_ARROW},
        {SDLK_SPACE, KeyCode::KEY_SPACE},       {SDLK_UP, KeyCode::KEY_SPACE},
        {SDLK_w, KeyCode::KEY_SPACE},           {SDLK_DOWN, KeyCode::KEY_DOWN_ARROW},
        {SDLK_ESCAPE, KeyCode::KEY_ESCAPE},     {SDLK_AC_BACK, KeyCode::KEY_BACK},
        {SDLK_RETURN, KeyCode::KEY_ENTER},      {SDLK_KP_ENTER, KeyCode::KEY_ENTER},
        {SDLK_BACKSPACE, KeyCode::KEY_BACKSPACE}, {SDLK_F1, KeyCode::KEY_F1},
        {SDLK_F12, KeyCode::KEY_F12},           {SDLK_q, KeyCode::KEY_NONE},
        {SDLK_F13, KeyCode::KEY_NONE},          {SDLK_LSHIFT, KeyCode::KEY_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::keyCodeFromSdlKey(c.key), c.expected) << SDL_GetKeyName(c.key);
    // Level data refers to the three playing keys by number.
    EXPECT_EQ(static_cast<int>(engine::keyCodeFromSdlKey(SDLK_LEFT)), 23);
    // The numbers are pinned as well as the names, because reordering the enum would pass the
    // table above and still change what stored levels mean.
    EXPECT_EQ(static_cast<int>(engine::keyCodeFromSdlKey(SDLK_RIGHT)), 24);
    EXPECT_EQ(static_cast<int>(engine::keyCodeFromSdlKey(SDLK_SPACE)), 56);
}

// B and Back both give KEY_BACK, the code the keyboard side gives for SDLK_AC_BACK, so the game
// needs no separate path for pads. An unassigned button such as X gives KEY_NONE.
TEST(SdlInput, ControllerButtonsDriveTheSameKeys)
{
    struct Case {
        SDL_GameControllerButton button;
        KeyCode expected;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::KEY_LEFT_ARROW},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::KEY_RIGHT_ARROW},
        {SDL_CONTROLLER_BUTTON_A, KeyCode::KEY_SPACE},
        {SDL_CONTROLLER_BUTTON_B, KeyCode::KEY_BACK},
        {SDL_CONTROLLER_BUTTON_BACK, KeyCode::KEY_BACK},
        {SDL_CONTROLLER_BUTTON_X, KeyCode::KEY_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::keyCodeFromControllerButton(c.button), c.expected) << static_cast<int>(c.button);
}

// The result depends on the previous direction as well as the axis. From rest, 12000 gives 1;
// falling back to 7000 keeps 1; at 4000 it drops to 0. Coming from -1, the same 7000 gives 0, as
// it is too weak to enter the other side. With a single threshold, a stick hovering near it would
// flicker between pressed and released.
TEST(SdlInput, StickDirectionHasADeadZoneAndHysteresis)
{
    struct Case {
        // The raw axis value, from -32768 to 32767. The range is not symmetric, so both ends are
        // in the table.
        int axis;
        // The direction reported last time, as -1, 0 or 1, which the caller has to hand back in.
        int previous;
        int expected;
    } cases[] = {
        {0, 0, 0},          {3000, 0, 0},      {-3000, 0, 0},      // resting stick
        {32767, 0, 1},      {-32768, 0, -1},   {12000, 0, 1},      // pushed past the entry point
        {7000, 1, 1},       {-7000, -1, -1},   // coming back, not yet far enough
        {4000, 1, 0},       {-4000, -1, 0},    // released
        {-32768, 1, -1},    {32767, -1, 1},    // flicked across
        {7000, -1, 0},      {-7000, 1, 0},     // on the other side of centre
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::stickDirection(c.axis, c.previous), c.expected) << c.axis << " from " << c.previous;
}

TEST(SdlInput, WindowAndFingerPointsBecomeDesignPointsWithYUp)
{
    // A 1440x720 window shows a 1280x640 design area under the fixed-height policy.
    const engine::Size window(1440, 720), visible(1280, 640);
    // Window points count y downwards from the top, design points upwards from the bottom. Both
    // axes scale by 8/9 here, so (144, 72) becomes x = 144 * 8/9 = 128 and y = (720 - 72) * 8/9 =
    // 576.
    struct Case {
        float x, y;
        engine::Vec2 expected;
    } cases[] = {
        {0, 720, {0, 0}},         // bottom-left corner
        {1440, 0, {1280, 640}},   // top-right corner
        {720, 360, {640, 320}},   // centre
        {144, 72, {128, 576}},
    };
    for (const auto& c : cases) {
        auto p = engine::windowPointToDesign(c.x, c.y, window, visible);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
        // Finger points arrive as fractions of the window, so the same point is divided by the
        // window size first: 144 / 1440 = 0.1, and 0.1 * 1280 is again 128. Both routes have to
        // agree.
        auto f = engine::fingerPointToDesign(c.x / window.width, c.y / window.height, window, visible);
        EXPECT_FLOAT_EQ(f.x, c.expected.x);
        EXPECT_FLOAT_EQ(f.y, c.expected.y);
    }
    auto degenerate = engine::windowPointToDesign(10, 10, engine::Size(0, 0), visible);
    EXPECT_EQ(degenerate.x, 0.0f); // a minimised window has no size; no division by zero
    EXPECT_EQ(degenerate.y, 0.0f);
}

// Each code has its own count of holders. A press returns true only when the count leaves zero and
// a release only when it returns there, so two devices holding one key look like a single press to
// the game.
TEST(SdlInput, HeldKeysReportTheFirstPressAndTheLastRelease)
{
    engine::HeldKeys held;
    const KeyCode left = KeyCode::KEY_LEFT_ARROW;
    // An unmatched release must not push the count below zero, or the press on the next line would
    // no longer be reported as the first.
    EXPECT_FALSE(held.release(left)) << "a key held before the window had focus";
    EXPECT_TRUE(held.press(left));        // keyboard
    EXPECT_FALSE(held.press(left));       // d-pad joins
    EXPECT_FALSE(held.release(left));     // keyboard lets go, d-pad still holds
    // Another code starts from its own zero, although left is still held.
    EXPECT_TRUE(held.press(KeyCode::KEY_SPACE));
    EXPECT_TRUE(held.release(left));      // d-pad lets go
    EXPECT_FALSE(held.release(left));
    EXPECT_TRUE(held.press(left));
    // KEY_NONE stands for every unmapped key, so it is neither counted nor reported.
    EXPECT_FALSE(held.press(KeyCode::KEY_NONE));
    EXPECT_FALSE(held.release(KeyCode::KEY_NONE));
}

} // namespace

namespace {

struct ShortcutCase {
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    bool switches;
};

// Alt counts from either side and with either enter key, but adding Ctrl rules the shortcut out.
// F11 works with shift held too. Each refused row differs from an accepted one by its key or its
// modifiers.
const ShortcutCase kShortcutCases[] = {
    {"F11", SDLK_F11, KMOD_NONE, true},
    {"F11 with shift", SDLK_F11, KMOD_LSHIFT, true},
    {"left alt and enter", SDLK_RETURN, KMOD_LALT, true},
    {"right alt and keypad enter", SDLK_KP_ENTER, KMOD_RALT, true},
    {"enter alone confirms a text box", SDLK_RETURN, KMOD_NONE, false},
    {"ctrl alt enter belongs to the desktop", SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, false},
    {"alt and space opens the window menu", SDLK_SPACE, KMOD_LALT, false},
    {"F12", SDLK_F12, KMOD_NONE, false},
};

class FullscreenShortcut : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(FullscreenShortcut, IsF11OrAltWithEnter)
{
    // Value initialisation zeroes the fields the test does not set, so only the key and the
    // modifiers can decide the result.
    SDL_Keysym key{};
    key.sym = GetParam().key;
    key.mod = GetParam().modifiers;
    EXPECT_EQ(engine::isFullscreenShortcut(key), GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(Keys, FullscreenShortcut, ::testing::ValuesIn(kShortcutCases), CaseNamedByWords());

} // namespace
