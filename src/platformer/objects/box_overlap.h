#pragma once
// The hero against an object's box, edges included, as the touch-to-trigger objects test it.
#include "engine/scene/node.h"

inline bool boxesOverlap(const engine::Node& hero, const engine::Node& object)
{
    const engine::Vec2 a = hero.getPosition();
    const engine::Size as = hero.getContentSize();
    const engine::Vec2 b = object.getPosition();
    const engine::Size bs = object.getContentSize();
    return a.x + as.width >= b.x && a.y + as.height >= b.y && a.x <= b.x + bs.width && a.y <= b.y + bs.height;
}
