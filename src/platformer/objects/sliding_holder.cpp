/*
 * Moves a node towards a goal by at most one step on each axis, both axes in the same call.
 */
#include "platformer/objects/sliding_holder.h"

#include <cmath>

namespace {

float approach(float value, float goal, float step)
{
    // Returning the goal itself prevents overshoot and makes the final equality test exact.
    if (std::fabs(goal - value) <= step) return goal;
    return value + (goal > value ? step : -step);
}

} // namespace

bool slideHolderTowards(engine::Node& holder, const engine::Vec2& goal, float step)
{
    engine::Vec2 p = holder.getPosition();
    p.x = approach(p.x, goal.x, step);
    p.y = approach(p.y, goal.y, step);
    holder.setPosition(p);
    return p == goal;
}
