/*
 * Keeps one cell's objects in the order they were added. The list holds the references, and
 * addData hands back a borrowed pointer.
 */
#include "platformer/list_tile_obj_in_map.h"

#include <algorithm>

TileObj_InMap* ListTileObj_InMap::addData(const TideObjData& entry)
{
    auto object = engine::makeRef<TileObj_InMap>(entry);
    object->setTile(tileX_, tileY_);
    object->setCell(tileX_, tileY_);
    objects_.push_back(object);
    return object.get();
}

void ListTileObj_InMap::removeTileObj(size_t index)
{
    if (index < objects_.size()) objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool ListTileObj_InMap::removeTileObj(const TileObj_InMap* object)
{
    // Matched by address, so another object of the same entry stays.
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const TileObjPtr& p) { return p.get() == object; });
    if (it == objects_.end()) return false;
    objects_.erase(it);
    return true;
}
