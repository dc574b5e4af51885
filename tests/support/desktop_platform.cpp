// The game's tests run on a desktop, as the game does here: the desktop answers the bridge,
// installed as main() installs it, before any test asks for the bridge.
#include "app/desktop_platform_side.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    DesktopPlatformSide::installAsThePlatform();
    return true;
}();

} // namespace
