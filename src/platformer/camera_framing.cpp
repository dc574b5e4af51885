/*
 * Corrects the camera with two stateless calculations: one holds the map's position within its
 * bounds, the other picks the nearest platform box not fully in view and limits the lean toward it
 * on each axis separately.
 */
#include "platformer/camera_framing.h"

#include <algorithm>
#include <cmath>

namespace {

// Platforms further than this from the hero are not what he waits for.
constexpr float kReach = 900;
// The hero never comes nearer the edge of the view than this while the camera leans.
constexpr float kHeroMargin = 110;

bool shows(const engine::Rect& view, const engine::Rect& box)
{
    return box.getMinX() >= view.getMinX() && box.getMaxX() <= view.getMaxX() && box.getMinY() >= view.getMinY() &&
        box.getMaxY() <= view.getMaxY();
}

float distance(engine::Vec2 p, const engine::Rect& box)
{
    const float dx = std::max({box.getMinX() - p.x, 0.f, p.x - box.getMaxX()});
    const float dy = std::max({box.getMinY() - p.y, 0.f, p.y - box.getMaxY()});
    return std::hypot(dx, dy);
}

} // namespace

engine::Vec2 keepMapInView(engine::Vec2 mapPosition, engine::Size mapSize, engine::Size view)
{
    // The size test also keeps the clamp's bounds in order: a map 2000 wide in a view of 800 may
    // stand from -1200 to 0, while one 600 wide is put at 100.
    if (mapSize.width >= view.width) mapPosition.x = std::clamp(mapPosition.x, view.width - mapSize.width, 0.f);
    else mapPosition.x = (view.width - mapSize.width) / 2;
    if (mapSize.height >= view.height) mapPosition.y = std::clamp(mapPosition.y, view.height - mapSize.height, 0.f);
    else mapPosition.y = 0;
    return mapPosition;
}

engine::Vec2 leanTowardAwaitedPlatform(engine::Vec2 focus, engine::Size view,
                                       const std::vector<engine::Rect>& platforms)
{
    const engine::Rect centred(focus.x - view.width / 2, focus.y - view.height / 2, view.width, view.height);
    const engine::Rect* awaited = nullptr;
    float nearest = kReach;
    for (const engine::Rect& box : platforms) {
        const float d = distance(focus, box);
        // A box partly in view still counts as unseen, and at equal distances the later one wins.
        if (d <= nearest && !shows(centred, box)) {
            nearest = d;
            awaited = &box;
        }
    }
    if (!awaited) return {0, 0};
    // A view 800 wide leaves 290, so a platform 500 to the right moves the focus by 290 only. The
    // floor of zero keeps the clamp's bounds in order for views under 220.
    const float roomX = std::max(0.f, view.width / 2 - kHeroMargin);
    const float roomY = std::max(0.f, view.height / 2 - kHeroMargin);
    const engine::Vec2 toward(awaited->getMidX() - focus.x, awaited->getMidY() - focus.y);
    return {std::clamp(toward.x, -roomX, roomX), std::clamp(toward.y, -roomY, roomY)};
}
