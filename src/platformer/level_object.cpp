/*
 * Records the catalogue entry and anchor cell a live object came from, and tests its anchor box or
 * its present box against a rectangle given in map points.
 */
#include "platformer/level_object.h"

void LevelObject::setDataBegin(const CatalogueEntry& entry, int tileX, int tileY)
{
    data_ = entry;
    tileX_ = tileX;
    tileY_ = tileY;
}

bool LevelObject::beginIntersectsCamera(const engine::Rect& rect, int s) const
{
    engine::Rect anchor(static_cast<float>(tileX_ * s), static_cast<float>(tileY_ * s), static_cast<float>(data_.w * s),
                        static_cast<float>(data_.h * s));
    return anchor.intersectsRect(rect);
}

bool LevelObject::currentIntersectsCamera(const engine::Rect& rect, int) const
{
    return engine::Rect(getPosition(), getContentSize()).intersectsRect(rect);
}
