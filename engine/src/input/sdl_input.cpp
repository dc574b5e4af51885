/*
 * Turns SDL keys, buttons, stick values and points into engine values through pure functions; only
 * HeldKeys keeps state. That state is a count per KeyCode, so every press passed to it needs a
 * matching release, or the key stays held.
 */
#include "input/sdl_input.h"

#include "engine/platform/letterbox.h"

namespace engine {
namespace {

// A third and a sixth of the axis range: firm enough to ignore a worn stick at rest.
constexpr int kStickEnter = 32767 / 3;
constexpr int kStickLeave = 32767 / 6;

} // namespace

KeyCode keyCodeFromSdlKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_LEFT:
    case SDLK_a:
        return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT:
    case SDLK_d:
        return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_SPACE:
    case SDLK_UP:
    case SDLK_w:
        return KeyCode::KEY_SPACE;
    case SDLK_DOWN:
    case SDLK_s:
        return KeyCode::KEY_DOWN_ARROW;
    case SDLK_ESCAPE:
        return KeyCode::KEY_ESCAPE;
    case SDLK_AC_BACK:
        return KeyCode::KEY_BACK;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::KEY_ENTER;
    case SDLK_BACKSPACE:
        return KeyCode::KEY_BACKSPACE;
    case SDLK_TAB:
        return KeyCode::KEY_TAB;
    case SDLK_DELETE:
        return KeyCode::KEY_DELETE;
    case SDLK_HOME:
        return KeyCode::KEY_HOME;
    case SDLK_END:
        return KeyCode::KEY_END;
    default:
        break;
    }
    // Relies on both enumerations running from F1 upwards without gaps: F5 is 4 past SDLK_F1 and
    // so becomes KEY_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + (key - SDLK_F1));
    return KeyCode::KEY_NONE;
}

KeyCode keyCodeFromControllerButton(SDL_GameControllerButton button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KeyCode::KEY_LEFT_ARROW;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KeyCode::KEY_RIGHT_ARROW;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KeyCode::KEY_SPACE;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KeyCode::KEY_DOWN_ARROW;
    // B is "back" on every pad layout, beside the Back button itself.
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return KeyCode::KEY_BACK;
    case SDL_CONTROLLER_BUTTON_START:
        return KeyCode::KEY_ESCAPE;
    default:
        return KeyCode::KEY_NONE;
    }
}

int stickDirection(int axisValue, int previousDirection)
{
    // The thresholds are 10922 to enter and 5461 to leave: at 8000 a stick that was at 1 stays
    // there, while one coming from 0 stays at 0. A swing from right to -20000 fails both hold
    // tests and gives -1 at once, without a 0 between.
    if (previousDirection < 0 && axisValue <= -kStickLeave) return -1;
    if (previousDirection > 0 && axisValue >= kStickLeave) return 1;
    if (axisValue <= -kStickEnter) return -1;
    if (axisValue >= kStickEnter) return 1;
    return 0;
}

Vec2 windowPointToDesign(float x, float y, const Size& windowSize, const Size& visibleDesignSize)
{
    return fitLetterbox(windowSize, visibleDesignSize).toDesign(x, y);
}

Vec2 fingerPointToDesign(float x, float y, const Size& windowSize, const Size& visibleDesignSize)
{
    // Scales the fraction to window units first: 0.5 across a window 1280 wide is 640.
    return windowPointToDesign(x * windowSize.width, y * windowSize.height, windowSize, visibleDesignSize);
}

bool isFullscreenShortcut(const SDL_Keysym& key)
{
    if (key.sym == SDLK_F11) return true;
    // Either Alt key counts, but Ctrl, Shift or GUI held with it rules the shortcut out; lock keys
    // such as Caps Lock do not matter.
    const bool alt = (key.mod & KMOD_ALT) && !(key.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI));
    return alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER);
}

bool HeldKeys::press(KeyCode key)
{
    if (key == KeyCode::KEY_NONE) return false;
    // A missing entry starts at 0, so the first holder makes it 1 and is reported; a second makes
    // it 2 and is not.
    return ++holders_[key] == 1;
}

bool HeldKeys::release(KeyCode key)
{
    auto it = holders_.find(key);
    if (it == holders_.end()) return false;
    if (--it->second > 0) return false;
    // Erasing at zero keeps only positive counts in the map, so an entry means that the key is
    // held.
    holders_.erase(it);
    return true;
}

} // namespace engine
