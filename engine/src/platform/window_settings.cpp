/*
 * Keeps the window's fullscreen flag and size in the UserDefault store, replacing an unusable
 * stored size with the caller's fallback on load.
 */
#include "engine/platform/window_settings.h"

namespace engine {

bool isUsableWindowSize(int width, int height)
{
    return width >= kSmallestWindowWidth && height >= kSmallestWindowHeight && width <= kLargestWindowSide &&
           height <= kLargestWindowSide;
}

WindowSettings WindowSettings::load(const UserDefault& store, int fallbackWidth, int fallbackHeight)
{
    WindowSettings settings{store.getBoolForKey(kFullscreenKey, false), store.getIntegerForKey(kWidthKey, 0),
                            store.getIntegerForKey(kHeightKey, 0)};
    // An absent size reads as 0 by 0. Width and height are replaced together, so a stored width
    // never pairs with a fallback height.
    if (!isUsableWindowSize(settings.width, settings.height)) {
        settings.width = fallbackWidth;
        settings.height = fallbackHeight;
    }
    return settings;
}

void WindowSettings::save(UserDefault& store) const
{
    store.setBoolForKey(kFullscreenKey, fullscreen);
    store.setIntegerForKey(kWidthKey, width);
    store.setIntegerForKey(kHeightKey, height);
}

} // namespace engine
