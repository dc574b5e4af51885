/*
 * Takes box snapshots of hero and objects, edits the map's invisible solid cells, and resolves the
 * hero against a solid box. The resolution compares this frame's position with the previous one,
 * so previousPosition must still hold the place he moved from.
 */
#include "platformer/objects/block_contact.h"

#include "core/utilities.h"
#include "platformer/character.h"
#include "platformer/level_object.h"
#include "platformer/map_data.h"

HeroBox heroBoxOf(const Character& hero)
{
    const engine::Vec2& p = hero.getPosition();
    const engine::Size& size = hero.getContentSize();
    return HeroBox{p.x, p.y, size.width, size.height, hero.previousPosition.x, hero.previousPosition.y};
}

ObjBox objBoxOf(const LevelObject& object)
{
    const engine::Vec2& p = object.getPosition();
    const engine::Size& size = object.getContentSize();
    return ObjBox{p.x, p.y, size.width, size.height};
}

int cellOfPoint(float v, int sizeTile) { return Utilities::round(static_cast<double>(v) / sizeTile); }

bool cellReadsEmpty(const MapData& map, int x, int y) { return map.getTileIdData(x, y) == TileData::kEmpty; }

void fillCell(MapData& map, int x, int y)
{
    if (cellReadsEmpty(map, x, y)) map.setTileIdData(x, y, TileData::kInvisibleSolid);
}

void clearCell(MapData& map, int x, int y)
{
    if (map.getTileIdData(x, y) == TileData::kInvisibleSolid) map.setTileIdData(x, y, TileData::kEmpty);
}

bool heroTouches(const HeroBox& a, const ObjBox& b)
{
    return a.right() >= b.left && a.top() >= b.bottom && a.x <= b.right() && a.y <= b.top() + 1;
}

// Moving right puts him left of the box; moving left, or not sideways at all, puts him right of
// it.
void pushHeroAside(Character& hero, const HeroBox& a, const ObjBox& box)
{
    hero.setPositionX(a.x > a.prevX ? box.left - a.w - 1 : box.right() + 1);
    hero.speedX = 0;
}

SolidContact solidBoxStep(Character& hero, const ObjBox& box)
{
    const HeroBox a = heroBoxOf(hero);
    if (!heroTouches(a, box)) return SolidContact::None;
    // Tested first: only a hero who was wholly above or below the box can land on it or bump his
    // head.
    if (a.previousSpanMeets(box.bottom, box.top())) {
        pushHeroAside(hero, a, box);
        return SolidContact::Side;
    }
    if (a.y > a.prevY) {
        hero.setPositionY(box.bottom - a.h - 1);
        hero.colitionOnTop();
        return SolidContact::Head;
    }
    // With the top at 80 he is set to 81. That still touches next frame, yet lies above the box's
    // span, so he keeps standing instead of being pushed aside.
    hero.setPositionY(box.top() + 1);
    hero.stand();
    return SolidContact::Feet;
}
