#pragma once
// Which keyboard keys stand for the game's key codes. Out of the box that is the fixed table of
// keyCodeFromSdlKey; the game can give a key code keys of the player's choosing, which then
// replace the table's keys for it. A remapping screen can also take the next key pressed for
// itself, before the game hears it.
#include <SDL_keycode.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/input/key_code.h"

namespace engine {

// A key of the keyboard by the number the system gives it; the player's bindings keep these
// numbers.
using KeyboardKey = SDL_Keycode;

// The keys the game names itself: its default bindings and the keys no binding may take.
namespace keys {
inline constexpr KeyboardKey UNKNOWN = SDLK_UNKNOWN;
inline constexpr KeyboardKey LEFT = SDLK_LEFT;
inline constexpr KeyboardKey RIGHT = SDLK_RIGHT;
inline constexpr KeyboardKey UP = SDLK_UP;
inline constexpr KeyboardKey SPACE = SDLK_SPACE;
inline constexpr KeyboardKey A = SDLK_a;
inline constexpr KeyboardKey D = SDLK_d;
inline constexpr KeyboardKey W = SDLK_w;
inline constexpr KeyboardKey ESCAPE = SDLK_ESCAPE;
inline constexpr KeyboardKey F11 = SDLK_F11;
inline constexpr KeyboardKey RETURN = SDLK_RETURN;
inline constexpr KeyboardKey KP_ENTER = SDLK_KP_ENTER;
inline constexpr KeyboardKey BACKSPACE = SDLK_BACKSPACE;
inline constexpr KeyboardKey TAB = SDLK_TAB;
inline constexpr KeyboardKey DELETE = SDLK_DELETE;
inline constexpr KeyboardKey AC_BACK = SDLK_AC_BACK;
} // namespace keys

// The key as the system names it to the player ("Left", "Space", "A"); empty for a key it has
// no name for.
std::string keyName(KeyboardKey key);

class KeyMap {
public:
    // The one the application's keyboard goes through.
    static KeyMap& getInstance();

    KeyCode translate(KeyboardKey key) const;
    // The keys that now mean code; an empty list gives code back to the fixed table.
    void bind(KeyCode code, std::vector<KeyboardKey> keys);
    void clearBindings() { bound_.clear(); }

    // The next key pressed goes to listener instead of the game; its release is not heard either.
    void captureNextKey(std::function<void(KeyboardKey)> listener) { capture_ = std::move(listener); }
    void cancelCapture() { capture_ = nullptr; }
    bool isCapturing() const { return bool(capture_); }
    // Every key press goes here first; true when a capture took it.
    bool offerPress(KeyboardKey key);

private:
    std::map<KeyCode, std::vector<KeyboardKey>> bound_;
    std::function<void(KeyboardKey)> capture_;
};

} // namespace engine
