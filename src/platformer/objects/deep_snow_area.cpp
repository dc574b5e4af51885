/*
 * Lays out a snow area once, then on each frame raises inSlowArea on a living hero who is inside
 * it.
 */
#include "platformer/objects/deep_snow_area.h"

#include "platformer/level_session.h"
#include "platformer/objects/area_ground.h"

bool DeepSnowArea::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    MapData* map = session->getMap();
    const float s = static_cast<float>(map->getSizeTile());
    setContentSize(engine::Size(d.w * s, d.h * s));
    addGroundParticles(*this, *map, "particle/slow.plist");
    layGroundSheets(*this, *map, "velk_tile-slow.png", -1, 5);
    return true;
}

void DeepSnowArea::updateBegin(LevelSession* session)
{
    Character* hero = session->getHero();
    // The flag is only raised here, never lowered; while it is up, further snow areas skip their
    // own overlap test.
    if (!hero->dead && !hero->inSlowArea && heroInArea(*hero, *this)) hero->inSlowArea = true;
}
