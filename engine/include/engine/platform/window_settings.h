#pragma once
// What the player made of the game's window, kept in the user defaults so that the next start
// opens it the same way: fullscreen or not, and the size of the window when not.
#include "engine/io/user_default.h"

namespace engine {

// Smaller than this no window shows enough of the game to play; a stored size outside
// [smallest, largest] is a damaged store, not a choice.
constexpr int kSmallestWindowWidth = 480;
constexpr int kSmallestWindowHeight = 320;
constexpr int kLargestWindowSide = 16384;

bool isUsableWindowSize(int width, int height);

struct WindowSettings {
    // Kept: the window a player left is read back under these names.
    static constexpr const char* kFullscreenKey = "window_fullscreen";
    static constexpr const char* kWidthKey = "window_width";
    static constexpr const char* kHeightKey = "window_height";

    bool fullscreen = false;
    int width = 0;
    int height = 0;

    // What the store holds; a missing or unusable size is the fallback size.
    static WindowSettings load(const UserDefault& store, int fallbackWidth, int fallbackHeight);
    // Into the store's memory; flushing is the caller's.
    void save(UserDefault& store) const;
};

} // namespace engine
