/*
 * Gives a crate its box and picture, then makes each map cell under its footprint solid through
 * fillCell. With 32-point tiles a 2 by 1 crate gets a box of 63 by 31 points but fills two whole
 * cells.
 */
#include "platformer/objects/crate.h"

#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"
#include "platformer/objects/object_picture.h"

bool Crate::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    MapData* map = session->getMap();
    const float s = static_cast<float>(map->getSizeTile());
    setContentSize(engine::Size(d.w * s - 1, d.h * s - 1));
    auto picture = createObjectPicture(d);
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(static_cast<float>(d.offset_x), static_cast<float>(d.offset_y));
    addChild(picture);
    for (int y = getTileY(); y < getTileY() + d.h; ++y)
        for (int x = getTileX(); x < getTileX() + d.w; ++x) fillCell(*map, x, y);
    return true;
}
