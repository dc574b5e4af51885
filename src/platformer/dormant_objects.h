#pragma once
// The placed objects anchored in one grid cell, plus the cell's back position: the lowest
// anchor column and row of any larger object that covers the cell, so a range query can reach
// objects anchored left of or below its range.
#include <cstddef>
#include <vector>

#include "platformer/dormant_object.h"

class DormantObjects {
public:
    DormantObjects(int tileX, int tileY) : tileX_(tileX), tileY_(tileY), backX_(tileX), backY_(tileY) {}

    int getTileX() const { return tileX_; }
    int getTileY() const { return tileY_; }
    int getBackX() const { return backX_; }
    void setBackX(int x) { backX_ = x; }
    int getBackY() const { return backY_; }
    void setBackY(int y) { backY_ = y; }
    void resetBack()
    {
        backX_ = tileX_;
        backY_ = tileY_;
    }

    // A new object of that entry anchored in this cell, appended to the list.
    DormantObject* addData(const CatalogueEntry& entry);
    size_t size() const { return objects_.size(); }
    DormantObject* at(size_t index) const { return objects_[index].get(); }
    void removeTileObj(size_t index);
    // Takes that object out of the list; false when it is not here.
    bool removeTileObj(const DormantObject* object);

private:
    int tileX_;
    int tileY_;
    int backX_;
    int backY_;
    std::vector<TileObjPtr> objects_;
};
