#pragma once
// How the camera frames a round: never past the map's edges, and leaning toward a moving platform
// the hero stands waiting for, so the player sees it coming instead of waiting on faith.
#include <vector>

#include "engine/scene/geometry.h"

// The map's position on the screen moved back inside its bounds. A map wider (taller) than the
// view never lets the void beside (above, below) it show; a narrower one stands centred, except
// that a short map keeps its bottom row on the screen's bottom edge.
engine::Vec2 keepMapInView(engine::Vec2 mapPosition, engine::Size mapSize, engine::Size view);

// How far to move the camera's focus, in map points, so that the nearest of the platforms (their
// boxes in map points) within reach that the view centred on the focus does not show comes into
// sight, while the hero stays well inside the view. Zero when every platform near is in sight.
engine::Vec2 leanTowardAwaitedPlatform(engine::Vec2 focus, engine::Size view,
                                       const std::vector<engine::Rect>& platforms);
