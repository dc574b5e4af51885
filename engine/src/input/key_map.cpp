#include "engine/input/key_map.h"

#include <SDL_keyboard.h>

#include <algorithm>

#include "input/sdl_input.h"
#include "platform/runtime.h"

namespace engine {

KeyMap& KeyMap::getInstance()
{
    auto& keys = Runtime::current().keys;
    if (!keys) keys = std::make_unique<KeyMap>();
    return *keys;
}

KeyCode KeyMap::translate(KeyboardKey key) const
{
    for (const auto& [code, keys] : bound_)
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return code;
    const KeyCode fixed = keyCodeFromSdlKey(key);
    // A key code the player rebound no longer answers to its old keys.
    return bound_.count(fixed) ? KeyCode::KEY_NONE : fixed;
}

void KeyMap::bind(KeyCode code, std::vector<KeyboardKey> keys)
{
    if (keys.empty()) bound_.erase(code);
    else bound_[code] = std::move(keys);
}

bool KeyMap::offerPress(KeyboardKey key)
{
    if (!capture_) return false;
    // Cleared first: the listener may well ask for the next key again.
    auto listener = std::move(capture_);
    capture_ = nullptr;
    listener(key);
    return true;
}

std::string keyName(KeyboardKey key) { return SDL_GetKeyName(key); }

} // namespace engine
