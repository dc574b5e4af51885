#pragma once
// The picture holder of the boxes that move cell by cell: it slides towards its goal a few
// points a frame, x before y, and snaps the last few points.
#include "engine/scene/node.h"

// True once the holder stands on the goal.
bool slideHolderTowards(engine::Node& holder, const engine::Vec2& goal, float step);
