#pragma once
// The keyboard keys of the four things the player can do with one, as the player set them up.
// Each action has one or more keys and no key serves two actions. They live in the user
// defaults and go into the engine's key map, so every screen and the level hear the chosen keys.
#include <array>
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/input/key_map.h"

namespace engine {
class KeyMap;
class UserDefault;
} // namespace engine

enum class PlayerAction { RUN_LEFT, RUN_RIGHT, JUMP, BACK };

inline constexpr std::array<PlayerAction, 4> kPlayerActions{PlayerAction::RUN_LEFT, PlayerAction::RUN_RIGHT,
                                                            PlayerAction::JUMP, PlayerAction::BACK};

// "Run left", as the controls panel lists it.
const char* playerActionName(PlayerAction action);
// The game key the action is heard as.
engine::KeyCode playerActionKeyCode(PlayerAction action);

class KeyBindings {
public:
    // Arrows or A and D to run, Space, Up or W to jump, Escape to go back.
    static KeyBindings defaults();
    // What the store holds; anything missing, unreadable or contradictory gives the defaults.
    static KeyBindings load(const engine::UserDefault& store);
    // Into the store's memory; flushing is the caller's.
    void save(engine::UserDefault& store) const;
    void applyTo(engine::KeyMap& map) const;

    const std::vector<engine::KeyboardKey>& keysOf(PlayerAction action) const;
    // "Left / A".
    std::string keysText(PlayerAction action) const;

    // Whether a key may stand for an action: not the keys the window and the text boxes need
    // (F11, Enter, Backspace, Tab, Delete), nor the phone's back key, which always goes back.
    static bool isAssignable(engine::KeyboardKey key);
    // The action gets this key alone. An action that had the key takes this one's old keys in
    // its place, so the two swap and every action keeps a key. False, and nothing changes, for a
    // key that cannot be assigned.
    bool assign(PlayerAction action, engine::KeyboardKey key);

    bool operator==(const KeyBindings&) const = default;

private:
    std::array<std::vector<engine::KeyboardKey>, kPlayerActions.size()> keys_;
};
