#pragma once
// Which keyboard keys stand for the game's key codes. Out of the box that is the fixed table of
// keyCodeFromSdlKey; the game can give a key code keys of the player's choosing, which then
// replace the table's keys for it. A remapping screen can also take the next key pressed for
// itself, before the game hears it.
#include <SDL_keycode.h>

#include <functional>
#include <map>
#include <vector>

#include "engine/input/key_code.h"

namespace engine {

class KeyMap {
public:
    // The one the application's keyboard goes through.
    static KeyMap& getInstance();

    KeyCode translate(SDL_Keycode key) const;
    // The keys that now mean code; an empty list gives code back to the fixed table.
    void bind(KeyCode code, std::vector<SDL_Keycode> keys);
    void clearBindings() { bound_.clear(); }

    // The next key pressed goes to listener instead of the game; its release is not heard either.
    void captureNextKey(std::function<void(SDL_Keycode)> listener) { capture_ = std::move(listener); }
    void cancelCapture() { capture_ = nullptr; }
    bool isCapturing() const { return bool(capture_); }
    // Every key press goes here first; true when a capture took it.
    bool offerPress(SDL_Keycode key);

private:
    std::map<KeyCode, std::vector<SDL_Keycode>> bound_;
    std::function<void(SDL_Keycode)> capture_;
};

} // namespace engine
