#include "platformer/objects/area_jump_drimo.h"
#include "platformer/objects/area_slip_drimo.h"
#include "platformer/objects/area_slow_drimo.h"
#include "platformer/objects/arrow_drimo.h"
#include "platformer/objects/dynamic_obj_factory.h"
#include "platformer/objects/fire_drimo.h"
#include "platformer/objects/highjump_drimo.h"
#include "platformer/objects/line_drimo.h"
#include "platformer/objects/object_families.h"
#include "platformer/objects/teleport_drimo.h"
#include "platformer/objects/thorn_drimo.h"

namespace {

template <class T> void addPlain(DynamicObjFactory& factory, const char* key)
{
    factory.registerKey(key, [](const TileObj_InMap&, LevelSession&) -> DynamicObjPtr { return engine::makeRef<T>(); });
}

void addFire(DynamicObjFactory& factory, const char* key, bool vertical, float speed)
{
    factory.registerKey(key, [vertical, speed](const TileObj_InMap&, LevelSession&) -> DynamicObjPtr {
        auto fire = engine::makeRef<FireDrimo>();
        fire->setVertical(vertical);
        fire->setSpeed(speed);
        return fire;
    });
}

} // namespace

void addHazardAndSlopeObjects(DynamicObjFactory& factory)
{
    addFire(factory, "fire_down", true, FireDrimo::kSpeed);
    addFire(factory, "fire_up", true, -FireDrimo::kSpeed);
    addFire(factory, "fire_right", false, FireDrimo::kSpeed);
    addFire(factory, "fire_left", false, -FireDrimo::kSpeed);
    addPlain<HighjumpDrimo>(factory, "highjump");
    addPlain<AreaSlowDrimo>(factory, "area_slow");
    addPlain<AreaSlipDrimo>(factory, "area_slip");
    addPlain<AreaJumpDrimo>(factory, "area_jump");
    addPlain<ThornDrimo>(factory, "thorn");
    for (const char* key : {"line1", "line2", "line3", "line4"}) addPlain<LineDrimo>(factory, key);
    for (bool vertical : {true, false})
        factory.registerKey(vertical ? "teleport_y" : "teleport_x",
                            [vertical](const TileObj_InMap&, LevelSession&) -> DynamicObjPtr {
                                auto portal = engine::makeRef<TeleportDrimo>();
                                portal->setVertical(vertical);
                                return portal;
                            });
    const std::pair<const char*, int> arrows[] = {{"arrow_up", ArrowDrimo::kUp},
                                                  {"arrow_down", ArrowDrimo::kDown},
                                                  {"arrow_left", ArrowDrimo::kLeft},
                                                  {"arrow_right", ArrowDrimo::kRight}};
    for (const auto& [key, direction] : arrows)
        factory.registerKey(key, [direction = direction](const TileObj_InMap&, LevelSession&) -> DynamicObjPtr {
            auto arrow = engine::makeRef<ArrowDrimo>();
            arrow->setDirection(direction);
            return arrow;
        });
}
