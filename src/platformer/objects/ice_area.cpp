/*
 * Sizes the area from its catalogue entry, gives it frost and ground sheets, then steers the
 * frost's gravity at the start of each frame. On the frame that this area claims a moving hero,
 * the frost follows his run; otherwise it drifts away from the side he is on.
 */
#include "platformer/objects/ice_area.h"

#include <algorithm>

#include "platformer/level_session.h"
#include "platformer/objects/area_ground.h"

namespace {

constexpr float kRunDrift = 100;
constexpr float kMostRunDrift = 500;
constexpr float kIdleDrift = 200;

} // namespace

bool IceArea::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    MapData* map = session->getMap();
    const float s = static_cast<float>(map->getSizeTile());
    setContentSize(engine::Size(d.w * s, d.h * s));
    particles_ = addGroundParticles(*this, *map, "particle/slip.plist");
    layGroundSheets(*this, *map, "velk_tile-slip.png", 1, 10);
    return true;
}

void IceArea::updateBegin(LevelSession* session)
{
    Character* hero = session->getHero();
    if (hero->dead || !hero->control) return;
    bool entered = false;
    // The flag lives on the hero, so an area that finds it already set doesn't count him as
    // entering.
    if (!hero->inSlipArea && heroInArea(*hero, *this)) {
        hero->inSlipArea = true;
        entered = true;
    }
    if (!particles_) return;
    if (entered && hero->speedX != 0) {
        // A speed of 3 gives a pull of 300; 8 would give 800 and is held to 500.
        particles_->setGravity(engine::Vec2(std::clamp(hero->speedX * kRunDrift, -kMostRunDrift, kMostRunDrift), 0));
        return;
    }
    const float areaMiddle = getPositionX() + getContentSize().width / 2;
    const float heroMiddle = hero->getPositionX() + hero->getContentSize().width / 2;
    particles_->setGravity(engine::Vec2(areaMiddle > heroMiddle ? kIdleDrift : -kIdleDrift, 0));
}
