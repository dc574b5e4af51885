#include "platformer/objects/dynamic_obj_factory.h"

#include "platformer/tile_obj_in_map.h"

DynamicObjFactory& DynamicObjFactory::shared()
{
    static DynamicObjFactory factory;
    return factory;
}

// Each level-object class adds its keys and tweaks here as it joins the game.
DynamicObjFactory::DynamicObjFactory() = default;

DynamicObjPtr DynamicObjFactory::create(const TileObj_InMap& placed, DrimoMain& session) const
{
    auto it = creators_.find(placed.getData().key);
    return it == creators_.end() ? nullptr : it->second(placed, session);
}
