/*
 * Registers the creators for hazards, ground areas, slopes, pads and portals in the factory that
 * is passed in. Where several keys share a class, the creator captures what sets them apart, such
 * as an axis, a speed or a direction, and applies it before the object is returned. Classes that
 * need no setting share one template.
 */
#include "platformer/objects/air_jump_area.h"
#include "platformer/objects/booster_pad.h"
#include "platformer/objects/deep_snow_area.h"
#include "platformer/objects/fireball.h"
#include "platformer/objects/ice_area.h"
#include "platformer/objects/level_object_factory.h"
#include "platformer/objects/object_families.h"
#include "platformer/objects/slope.h"
#include "platformer/objects/spikes.h"
#include "platformer/objects/springboard.h"
#include "platformer/objects/wrap_portal.h"

namespace {

template <class T> void addPlain(LevelObjectFactory& factory, const char* key)
{
    factory.registerKey(key,
                        [](const DormantObject&, LevelSession&) -> LevelObjectPtr { return engine::makeRef<T>(); });
}

// The axis and the signed speed are captured by value, because the creator is called long after
// this function has returned. The sign only picks the way the flame first runs; Fireball turns it
// round at each end of the track.
void addFire(LevelObjectFactory& factory, const char* key, bool vertical, float speed)
{
    factory.registerKey(key, [vertical, speed](const DormantObject&, LevelSession&) -> LevelObjectPtr {
        auto fire = engine::makeRef<Fireball>();
        fire->setVertical(vertical);
        fire->setSpeed(speed);
        return fire;
    });
}

} // namespace

void addHazardAndSlopeObjects(LevelObjectFactory& factory)
{
    addFire(factory, "fire_down", true, Fireball::kSpeed);
    addFire(factory, "fire_up", true, -Fireball::kSpeed);
    addFire(factory, "fire_right", false, Fireball::kSpeed);
    addFire(factory, "fire_left", false, -Fireball::kSpeed);
    addPlain<Springboard>(factory, "highjump");
    addPlain<DeepSnowArea>(factory, "area_slow");
    addPlain<IceArea>(factory, "area_slip");
    addPlain<AirJumpArea>(factory, "area_jump");
    addPlain<Spikes>(factory, "thorn");
    // The four slope keys build the same class with no setting, so the creator itself does not
    // tell them apart.
    for (const char* key : {"line1", "line2", "line3", "line4"}) addPlain<Slope>(factory, key);
    // One pass for each axis; the same flag picks the key and is copied into the creator, so the
    // two cannot disagree.
    for (bool vertical : {true, false})
        factory.registerKey(vertical ? "teleport_y" : "teleport_x",
                            [vertical](const DormantObject&, LevelSession&) -> LevelObjectPtr {
                                auto portal = engine::makeRef<WrapPortal>();
                                portal->setVertical(vertical);
                                return portal;
                            });
    // Pairs each key with its pad direction, so a further direction needs only one more row here.
    const std::pair<const char*, int> arrows[] = {{"arrow_up", BoosterPad::kUp},
                                                  {"arrow_down", BoosterPad::kDown},
                                                  {"arrow_left", BoosterPad::kLeft},
                                                  {"arrow_right", BoosterPad::kRight}};
    for (const auto& [key, direction] : arrows)
        factory.registerKey(key, [direction = direction](const DormantObject&, LevelSession&) -> LevelObjectPtr {
            auto arrow = engine::makeRef<BoosterPad>();
            arrow->setDirection(direction);
            return arrow;
        });
}
