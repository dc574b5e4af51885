/*
 * Holds the keys of each player action and moves them between the user defaults, the controls text
 * and the engine's key map. load parses and checks the stored entries, assign changes them, and
 * save and applyTo write them out. The rule shared by load and assign is that a key belongs to one
 * action at most, so a change to either has to keep it.
 */
#include "ui/key_bindings.h"

#include <algorithm>
#include <charconv>

#include "engine/input/key_map.h"
#include "engine/io/user_default.h"

namespace {

// The enumerator's value is the index into keys_, so the actions have to stay numbered from 0
// without gaps and be listed in kPlayerActions, which sets the array's size.
size_t indexOf(PlayerAction action) { return static_cast<size_t>(action); }

// One user-default entry per action: its key codes, comma-separated. SDL's key numbers stay the
// same across versions and keyboard layouts, where a key's printed name does not.
// The entries' names are kept: a player's chosen keys are read back under them.
std::string storeKey(PlayerAction action)
{
    switch (action) {
    case PlayerAction::RUN_LEFT: return "keys_run_left";
    case PlayerAction::RUN_RIGHT: return "keys_run_right";
    case PlayerAction::JUMP: return "keys_jump";
    case PlayerAction::BACK: return "keys_back";
    }
    return {};
}

// Reads "80,4" as the keys 80 and 4. An empty text, a space, a trailing comma or a key that is not
// assignable gives false, and keys may then hold the part read so far.
bool parseKeys(const std::string& text, std::vector<engine::KeyboardKey>& keys)
{
    keys.clear();
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        engine::KeyboardKey key = 0;
        auto [stop, error] = std::from_chars(at, end, key);
        if (error != std::errc() || !KeyBindings::isAssignable(key)) return false;
        keys.push_back(key);
        if (stop == end) break;
        if (*stop != ',' || stop + 1 == end) return false;
        at = stop + 1;
    }
    return !keys.empty();
}

} // namespace

const char* playerActionName(PlayerAction action)
{
    switch (action) {
    case PlayerAction::RUN_LEFT: return "Run left";
    case PlayerAction::RUN_RIGHT: return "Run right";
    case PlayerAction::JUMP: return "Jump";
    case PlayerAction::BACK: return "Back";
    }
    return "";
}

// These codes stay the same whatever keys the player picks; only the keyboard side of the binding
// changes.
engine::KeyCode playerActionKeyCode(PlayerAction action)
{
    switch (action) {
    case PlayerAction::RUN_LEFT: return engine::KeyCode::KEY_LEFT_ARROW;
    case PlayerAction::RUN_RIGHT: return engine::KeyCode::KEY_RIGHT_ARROW;
    case PlayerAction::JUMP: return engine::KeyCode::KEY_SPACE;
    case PlayerAction::BACK: return engine::KeyCode::KEY_ESCAPE;
    }
    return engine::KeyCode::KEY_NONE;
}

KeyBindings KeyBindings::defaults()
{
    KeyBindings bindings;
    bindings.keys_[indexOf(PlayerAction::RUN_LEFT)] = {engine::keys::LEFT, engine::keys::A};
    bindings.keys_[indexOf(PlayerAction::RUN_RIGHT)] = {engine::keys::RIGHT, engine::keys::D};
    bindings.keys_[indexOf(PlayerAction::JUMP)] = {engine::keys::SPACE, engine::keys::UP, engine::keys::W};
    bindings.keys_[indexOf(PlayerAction::BACK)] = {engine::keys::ESCAPE};
    return bindings;
}

KeyBindings KeyBindings::load(const engine::UserDefault& store)
{
    KeyBindings loaded;
    std::vector<engine::KeyboardKey> seen;
    for (PlayerAction action : kPlayerActions) {
        std::vector<engine::KeyboardKey>& keys = loaded.keys_[indexOf(action)];
        // One bad entry discards the whole set. Mixing stored keys with the defaults of a single
        // action could give one key to two actions.
        if (!parseKeys(store.getStringForKey(storeKey(action)), keys)) return defaults();
        for (engine::KeyboardKey key : keys) {
            // seen runs across all actions, so a key repeated within one entry is refused as well.
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) return defaults();
            seen.push_back(key);
        }
    }
    return loaded;
}

void KeyBindings::save(engine::UserDefault& store) const
{
    for (PlayerAction action : kPlayerActions) {
        std::string text;
        for (engine::KeyboardKey key : keysOf(action)) text += (text.empty() ? "" : ",") + std::to_string(key);
        store.setStringForKey(storeKey(action), text);
    }
}

// With the defaults, Space, Up and W are all heard as KEY_SPACE.
void KeyBindings::applyTo(engine::KeyMap& map) const
{
    for (PlayerAction action : kPlayerActions) map.bind(playerActionKeyCode(action), keysOf(action));
}

const std::vector<engine::KeyboardKey>& KeyBindings::keysOf(PlayerAction action) const { return keys_[indexOf(action)]; }

std::string KeyBindings::keysText(PlayerAction action) const
{
    std::string text;
    for (engine::KeyboardKey key : keysOf(action)) text += (text.empty() ? "" : " / ") + engine::keyName(key);
    return text;
}

bool KeyBindings::isAssignable(engine::KeyboardKey key)
{
    // parseKeys asks this too, so a stored entry that names one of these keys makes load return
    // the defaults.
    switch (key) {
    case engine::keys::UNKNOWN:
    case engine::keys::F11:
    case engine::keys::RETURN:
    case engine::keys::KP_ENTER:
    case engine::keys::BACKSPACE:
    case engine::keys::TAB:
    case engine::keys::DELETE:
    case engine::keys::AC_BACK:
        return false;
    default:
        return true;
    }
}

bool KeyBindings::assign(PlayerAction action, engine::KeyboardKey key)
{
    if (!isAssignable(key)) return false;
    std::vector<engine::KeyboardKey>& mine = keys_[indexOf(action)];
    for (PlayerAction other : kPlayerActions) {
        if (other == action) continue;
        std::vector<engine::KeyboardKey>& theirs = keys_[indexOf(other)];
        auto held = std::find(theirs.begin(), theirs.end(), key);
        if (held == theirs.end()) continue;
        // The index is taken before the erase, which makes the iterator invalid.
        const size_t at = size_t(held - theirs.begin());
        theirs.erase(held);
        // This action's old keys go where the taken key stood, the taken key itself excepted.
        std::vector<engine::KeyboardKey> given;
        for (engine::KeyboardKey old : mine)
            if (old != key) given.push_back(old);
        // With the defaults, giving Left to JUMP takes it from RUN_LEFT at index 0, and Space, Up
        // and W go in there. RUN_LEFT then has Space, Up, W and A, and JUMP has Left alone.
        theirs.insert(theirs.begin() + long(at), given.begin(), given.end());
    }
    // If the action already had the key, no other action held it and the loop changed nothing; the
    // action's further keys are dropped here.
    mine = {key};
    return true;
}
