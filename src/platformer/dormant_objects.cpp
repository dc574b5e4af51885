/*
 * Holds the placed objects of one cell and keeps them alive by reference; a new object takes this
 * cell both as its anchor and as its holding cell.
 */
#include "platformer/dormant_objects.h"

#include <algorithm>

DormantObject* DormantObjects::addData(const CatalogueEntry& entry)
{
    auto object = engine::makeRef<DormantObject>(entry);
    object->setTile(tileX_, tileY_);
    object->setCell(tileX_, tileY_);
    objects_.push_back(object);
    return object.get();
}

void DormantObjects::removeTileObj(size_t index)
{
    if (index < objects_.size()) objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool DormantObjects::removeTileObj(const DormantObject* object)
{
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const TileObjPtr& p) { return p.get() == object; });
    if (it == objects_.end()) return false;
    // This drops the list's reference, so a caller that goes on using the object must hold its
    // own.
    objects_.erase(it);
    return true;
}
