#pragma once
// How the visible design area sits in a window of another shape: scaled evenly until it touches
// two opposite edges and centred, with bars on the other two sides. Drawing and pointer input go
// through the same fit, so a button is hit where it is seen.
#include "engine/scene/geometry.h"

namespace engine {

struct Letterbox {
    // The picture's place in the window: window units, origin at the top-left corner, y down.
    Rect viewport;
    // The design area shown there.
    Size area;

    // A point of the window (y down) on the design area (y up); points on the bars land outside it.
    Vec2 toDesign(float x, float y) const;
};

// The fit of designArea into a window of windowSize; an empty window gives an empty viewport.
Letterbox fitLetterbox(const Size& windowSize, const Size& designArea);

// The area, in design units, that a game laid out for designSize shows in a window of windowSize
// when it keeps the full design height: as wide as the window's shape, but never narrower than the
// design itself, nor wider than the widest phone screens the screens were laid out for.
Size visibleAreaForWindow(const Size& windowSize, const Size& designSize);

} // namespace engine
