#include "platformer/objects/bat_drimo.h"
#include "platformer/objects/box_drimo.h"
#include "platformer/objects/brick_drimo.h"
#include "platformer/objects/brick_drimo2.h"
#include "platformer/objects/dynamic_obj_factory.h"
#include "platformer/objects/fragile_drimo.h"
#include "platformer/objects/object_families.h"
#include "platformer/objects/stompo.h"
#include "platformer/objects/tile_move_drimo.h"
#include "platformer/objects/tile_move_drimo2.h"
#include "platformer/objects/trap_down_drimo.h"

namespace {

template <class T> DynamicObjFactory::Creator plain()
{
    return [](const TileObj_InMap&, LevelSession&) -> DynamicObjPtr { return engine::makeRef<T>(); };
}

DynamicObjFactory::Creator walker(int direction)
{
    return [direction](const TileObj_InMap&, LevelSession&) -> DynamicObjPtr {
        auto stompo = engine::makeRef<Stompo>();
        stompo->setDirection(direction);
        return stompo;
    };
}

DynamicObjFactory::Creator rock(int body)
{
    return [body](const TileObj_InMap&, LevelSession&) -> DynamicObjPtr {
        auto trap = engine::makeRef<TrapDownDrimo>();
        trap->setBody(body, body);
        return trap;
    };
}

} // namespace

void addEnemyAndBlockObjects(DynamicObjFactory& factory)
{
    factory.registerKey("stompo_right", walker(+1));
    factory.registerKey("stompo_left", walker(-1));
    factory.registerKey("bat", plain<BatDrimo>());
    factory.registerKey("box", plain<BoxDrimo>());
    factory.registerKey("brick", plain<BrickDrimo>());
    factory.registerKey("brick2", plain<BrickDrimo2>());
    factory.registerKey("fragile", plain<FragileDrimo>());
    factory.registerKey("tile_move", plain<TileMoveDrimo>());
    factory.registerKey("tile_move2", plain<TileMoveDrimo2>());
    factory.registerKey("trap_down_tile", rock(1));
    factory.registerKey("trap_down_tile2", rock(2));
}
