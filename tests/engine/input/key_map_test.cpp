// The key map: rebound keys over the fixed ones, and capturing one key before the game hears it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/key_map.h"

namespace {

using engine::KeyCode;
using engine::KeyMap;

// A binding replaces the whole key list of one code. Space and w used to give KEY_SPACE, and once
// it is bound to j and left Ctrl both translate to KEY_NONE.
TEST(KeyMap, ReboundKeysReplaceTheFixedOnesOfTheirCodeOnly)
{
    KeyMap map;
    EXPECT_EQ(map.translate(SDLK_a), KeyCode::KEY_LEFT_ARROW) << "the fixed table out of the box";
    map.bind(KeyCode::KEY_SPACE, {SDLK_j, SDLK_LCTRL});
    EXPECT_EQ(map.translate(SDLK_j), KeyCode::KEY_SPACE);
    EXPECT_EQ(map.translate(SDLK_LCTRL), KeyCode::KEY_SPACE);
    EXPECT_EQ(map.translate(SDLK_SPACE), KeyCode::KEY_NONE) << "the old jump keys are free now";
    EXPECT_EQ(map.translate(SDLK_w), KeyCode::KEY_NONE);
    EXPECT_EQ(map.translate(SDLK_a), KeyCode::KEY_LEFT_ARROW) << "other codes keep their keys";
    EXPECT_EQ(map.translate(SDLK_RETURN), KeyCode::KEY_ENTER);

    // This step needs w to have been freed by the binding above. The left arrow key loses its
    // meaning in the same move, because w is now the only key of that code.
    map.bind(KeyCode::KEY_LEFT_ARROW, {SDLK_w});
    EXPECT_EQ(map.translate(SDLK_w), KeyCode::KEY_LEFT_ARROW) << "a freed key can serve another code";
    EXPECT_EQ(map.translate(SDLK_LEFT), KeyCode::KEY_NONE);

    // An empty list removes the override instead of leaving the code without a key. The left arrow
    // is still bound to w here, so clearBindings has something left to undo.
    map.bind(KeyCode::KEY_SPACE, {});
    EXPECT_EQ(map.translate(SDLK_SPACE), KeyCode::KEY_SPACE) << "no keys: back to the table";
    map.clearBindings();
    EXPECT_EQ(map.translate(SDLK_LEFT), KeyCode::KEY_LEFT_ARROW);
}

TEST(KeyMap, ACaptureTakesExactlyOneKeyBeforeTheGameHearsIt)
{
    KeyMap map;
    EXPECT_FALSE(map.offerPress(SDLK_j)) << "nobody is waiting";
    std::vector<SDL_Keycode> taken;
    map.captureNextKey([&](SDL_Keycode key) { taken.push_back(key); });
    EXPECT_TRUE(map.isCapturing());
    EXPECT_TRUE(map.offerPress(SDLK_j));
    EXPECT_FALSE(map.offerPress(SDLK_k)) << "one key only";
    EXPECT_EQ(taken, std::vector<SDL_Keycode>{SDLK_j});

    // The listener registers the next one from inside its own call. The map therefore has to let
    // go of the old listener before calling it, since clearing afterwards would wipe the new
    // registration and e would go untaken.
    map.captureNextKey([&](SDL_Keycode key) {
        taken.push_back(key);
        map.captureNextKey([&](SDL_Keycode again) { taken.push_back(again); });
    });
    EXPECT_TRUE(map.offerPress(SDLK_q));
    EXPECT_TRUE(map.offerPress(SDLK_e)) << "a listener may wait for another key";
    EXPECT_EQ(taken, (std::vector<SDL_Keycode>{SDLK_j, SDLK_q, SDLK_e}));

    // After a cancel the press is refused and the listener stays silent, so the list keeps its
    // three keys.
    map.captureNextKey([&](SDL_Keycode key) { taken.push_back(key); });
    map.cancelCapture();
    EXPECT_FALSE(map.offerPress(SDLK_z));
    EXPECT_EQ(taken.size(), 3u);
}

} // namespace
