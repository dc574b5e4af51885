/*
 * Sizes the area in tiles, fills it with sparkles, and on each updateBegin raises inJumpArea for a
 * living, controllable hero who is falling inside it. It only raises that flag and does nothing
 * once it is set.
 */
#include "platformer/objects/air_jump_area.h"

#include <cmath>

#include "platformer/level_session.h"
#include "platformer/objects/area_ground.h"

bool AirJumpArea::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(d.w * s, d.h * s));
    auto particles = engine::ParticleSystem::create("particle/slip.plist");
    // Without the particle file the area still works; it is just unseen, and particles_ stays
    // null.
    if (!particles) return true;
    particles->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
    addChild(particles);
    const engine::Size size = getContentSize();
    const engine::Vec2 fileVariance = particles->getPosVar();
    // Half-widths times half-heights give the same ratio as whole areas: 20 particles over a
    // variance of 10 x 10 become 80 in a 40 x 40 area (20 * 400 / 100).
    const float fileSpread = fileVariance.x * fileVariance.y;
    // The file's density is kept whatever the area's size.
    if (fileSpread > 0)
        particles->setTotalParticles(static_cast<int>(std::trunc(static_cast<float>(particles->getTotalParticles()) *
                                                                 (size.width / 2 * size.height / 2) / fileSpread)));
    particles->setPosVar(engine::Vec2(size.width / 2, size.height / 2));
    particles->setPosition(size.width / 2, size.height / 2);
    particles->setGravity(engine::Vec2(0, 200));
    particles_ = particles.get();
    return true;
}

void AirJumpArea::updateBegin(LevelSession* session)
{
    Character* hero = session->getHero();
    if (hero->dead || !hero->control || hero->inJumpArea) return;
    // Only on the way down: rising through the area gives no second jump.
    if (heroInArea(*hero, *this) && hero->speedY < 0) hero->inJumpArea = true;
}
