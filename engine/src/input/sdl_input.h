#pragma once
// Translation of SDL input into the engine's terms, kept free of any window or device so that it
// can be checked on its own: keys and controller buttons become KeyCodes, window and finger
// positions become design points (y up).
#include <SDL_gamecontroller.h>
#include <SDL_keyboard.h>
#include <SDL_keycode.h>

#include <map>

#include "engine/input/key_code.h"
#include "engine/scene/geometry.h"

namespace engine {

// Arrows and A/D steer, Space/Up/W jump, Escape and the Android back key leave; KEY_NONE for
// keys the game has no use for.
KeyCode keyCodeFromSdlKey(SDL_Keycode key);
// The d-pad steers like the arrows, A (and d-pad up) jumps, Back and Start leave.
KeyCode keyCodeFromControllerButton(SDL_GameControllerButton button);

// A stick axis as a direction: -1, 0 or 1. Leaving a direction needs the stick to come further
// back than it had to go to enter it, so a stick resting near the threshold does not chatter.
int stickDirection(int axisValue, int previousDirection);

// A point of a window of windowSize (SDL window coordinates, y down) on the visible design area,
// which the window shows letterboxed when its shape differs.
Vec2 windowPointToDesign(float x, float y, const Size& windowSize, const Size& visibleDesignSize);
// A finger position normalised to the window (0..1, y down) on the visible design area.
Vec2 fingerPointToDesign(float x, float y, const Size& windowSize, const Size& visibleDesignSize);

// F11, or Alt with either Enter: the desktop's usual ways to switch fullscreen.
bool isFullscreenShortcut(const SDL_Keysym& key);

// Several devices can hold the same key (keyboard left and d-pad left): the game hears a press
// when the first holder goes down and a release when the last one lets go.
class HeldKeys {
public:
    // True when this press should reach the game.
    bool press(KeyCode key);
    // True when this release should reach the game; a release of a key not held is ignored.
    bool release(KeyCode key);

private:
    std::map<KeyCode, int> holders_;
};

} // namespace engine
