/*
 * Keeps one shared table from type keys to creator functions and builds a level object by looking
 * up the placed object's key. An unknown key gives null, so callers must be ready for it.
 */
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

// Hands back the creator it displaces, so a caller can register that one again later; an empty
// creator removes the key.
DynamicObjFactory::Creator DynamicObjFactory::registerKey(const std::string& key, Creator creator)
{
    Creator previous;
    if (auto it = creators_.find(key); it != creators_.end()) previous = std::move(it->second);
    if (creator) creators_[key] = std::move(creator);
    else creators_.erase(key);
    return previous;
}
