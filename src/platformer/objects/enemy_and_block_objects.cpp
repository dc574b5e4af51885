/*
 * Ties the type keys of enemies and blocks to functions that build them, all put into the factory
 * that is passed in. Classes with nothing to choose go through one template, while the others
 * capture a setting and give it to the new object before returning it.
 */
#include "platformer/objects/bat.h"
#include "platformer/objects/crate.h"
#include "platformer/objects/falling_rock.h"
#include "platformer/objects/fragile_ledge.h"
#include "platformer/objects/ice_block.h"
#include "platformer/objects/level_object_factory.h"
#include "platformer/objects/lift_plank.h"
#include "platformer/objects/object_families.h"
#include "platformer/objects/rail_plank.h"
#include "platformer/objects/rolling_present.h"
#include "platformer/objects/stompo.h"

namespace {

template <class T> LevelObjectFactory::Creator plain()
{
    return [](const DormantObject&, LevelSession&) -> LevelObjectPtr { return engine::makeRef<T>(); };
}

// Both walking keys build the same class; the captured direction, +1 or -1, is all that differs
// between them.
LevelObjectFactory::Creator walker(int direction)
{
    return [direction](const DormantObject&, LevelSession&) -> LevelObjectPtr {
        auto stompo = engine::makeRef<Stompo>();
        stompo->setDirection(direction);
        return stompo;
    };
}

LevelObjectFactory::Creator rock(int body)
{
    return [body](const DormantObject&, LevelSession&) -> LevelObjectPtr {
        auto trap = engine::makeRef<FallingRock>();
        // The size must be set before initWith runs, because the rock's box, picture scale and
        // solid cells are all worked out from it there.
        trap->setBody(body, body);
        return trap;
    };
}

} // namespace

void addEnemyAndBlockObjects(LevelObjectFactory& factory)
{
    factory.registerKey("stompo_right", walker(+1));
    factory.registerKey("stompo_left", walker(-1));
    factory.registerKey("bat", plain<Bat>());
    factory.registerKey("box", plain<Crate>());
    factory.registerKey("brick", plain<RailPlank>());
    factory.registerKey("brick2", plain<LiftPlank>());
    factory.registerKey("fragile", plain<FragileLedge>());
    factory.registerKey("tile_move", plain<RollingPresent>());
    factory.registerKey("tile_move2", plain<IceBlock>());
    factory.registerKey("trap_down_tile", rock(1));
    factory.registerKey("trap_down_tile2", rock(2));
}
