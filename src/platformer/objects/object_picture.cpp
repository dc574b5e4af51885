/*
 * Hides from callers whether an entry's picture is a sheet frame or a file.
 */
#include "platformer/objects/object_picture.h"

engine::RefPtr<engine::Sprite> createObjectPicture(const CatalogueEntry& entry)
{
    return entry.isSpriteFrame ? engine::Sprite::createWithSpriteFrameName(entry.pic) : engine::Sprite::create(entry.pic);
}
