#pragma once
// What the blocks and enemies share: the hero's box and the object's box with the edges the
// rules talk about, the cells they cover, and the hero resolved against a solid box.
#include "engine/scene/geometry.h"

class Character;
class MapData;
class LevelObject;

// The hero's box this frame (A) and where it stood when the hero update began (P).
struct HeroBox {
    float x, y, w, h;
    float prevX, prevY;
    float right() const { return x + w; }
    float top() const { return y + h; }
    // The vertical span of the previous position met [bottom, top].
    bool previousSpanMeets(float bottom, float top) const { return !(prevY > top || bottom > prevY + h); }
};
HeroBox heroBoxOf(const Character& hero);

// An object's box (B).
struct ObjBox {
    float left, bottom, width, height;
    float right() const { return left + width; }
    float top() const { return bottom + height; }
};
ObjBox objBoxOf(const LevelObject& object);

// The cell of a coordinate; left of or below the map gives negative cells.
int cellOfPoint(float v, int sizeTile);

// A block makes a cell solid only where nothing is, and gives it back only while its own
// invisible solid is still there, so ground or bricks under it are never lost.
bool cellReadsEmpty(const MapData& map, int x, int y);
void fillCell(MapData& map, int x, int y);
void clearCell(MapData& map, int x, int y);

// The hero touches the box, one point of air above its top included.
bool heroTouches(const HeroBox& a, const ObjBox& b);

enum class SolidContact { None, Side, Head, Feet };
// Pushes the hero out of a solid box it touches, after it moved: to the side when it came level
// with the box, under it when rising, on top otherwise (landing).
SolidContact solidBoxStep(Character& hero, const ObjBox& box);
// Only the side push of the solid-box step.
void pushHeroAside(Character& hero, const HeroBox& a, const ObjBox& box);
