#pragma once
// Key codes of the keyboard listener. The numbering is ours; the arrows and space have fixed
// values because level data refers to those keys by number.
namespace engine {

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_ESCAPE = 1,
    KEY_BACK = 2,
    KEY_ENTER = 3,
    KEY_BACKSPACE = 4,
    KEY_TAB = 5,
    KEY_DELETE = 6,
    KEY_HOME = 7,
    KEY_END = 8,
    KEY_UP_ARROW = 21,
    KEY_DOWN_ARROW = 22,
    KEY_LEFT_ARROW = 23,
    KEY_RIGHT_ARROW = 24,
    KEY_F1 = 31,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_SPACE = 56,
};

} // namespace engine
