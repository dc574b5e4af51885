/*
 * Reads and writes the variable part of a placed object's record: a tag, then the fields that tag
 * announces. tagForSave derives the tag from the extents, link map and code text, saveDataEx stops
 * writing where the tag's fields end, and loadDataEx reads back in the same order. The three must
 * change together, or later values in the record are read from the wrong place.
 */
#include "platformer/dormant_object.h"

#include <algorithm>

#include "platformer/level_reader.h"

void DormantObject::setExtends(int left, int right, int bottom, int top)
{
    // A negative extent would shrink the object below its catalogue size; the format has no
    // meaning for it.
    extendLeft_ = std::max(left, 0);
    extendRight_ = std::max(right, 0);
    extendBottom_ = std::max(bottom, 0);
    extendTop_ = std::max(top, 0);
}

void DormantObject::copyLinksFrom(const DormantObject& other)
{
    linkMap_ = other.linkMap_;
    linkTileX_ = other.linkTileX_;
    linkTileY_ = other.linkTileY_;
    codeText_ = other.codeText_;
}

void DormantObject::setPlacedAtOffset(int x, int y)
{
    placedByPosition_ = true;
    offsetX_ = x;
    offsetY_ = y;
}

base::Data* DormantObject::newDataForSave()
{
    // Later calls return the same object, so state adds up there. Until the first call
    // getDataForSave() gives null.
    if (!savedStatus_) savedStatus_ = engine::makeRef<base::Data>();
    return savedStatus_.get();
}

int DormantObject::tagForSave() const
{
    if (!hasExtends() && linkMap_.empty() && codeText_.empty()) return kTagPlain;
    // The tags nest: code text brings the link fields with it, and these bring the extents, so the
    // richest tag is tested first. An object with code text and no extents still writes four
    // zeros.
    if (!codeText_.empty()) return kTagCode;
    if (!linkMap_.empty()) return kTagLink;
    return kTagExtents;
}

bool DormantObject::loadDataEx(base::Data* data)
{
    using level_reader::readInt;
    using level_reader::readString;
    int tag;
    if (!readInt(*data, tag)) return false;
    // With such a tag no fields follow, and the object keeps the values it has.
    if (tag != kTagExtents && tag != kTagLink && tag != kTagCode) return true;
    int left, right, bottom, top;
    if (!readInt(*data, left) || !readInt(*data, right) || !readInt(*data, bottom) || !readInt(*data, top))
        return false;
    setExtends(left, right, bottom, top);
    if (tag == kTagExtents) return true;
    if (!readString(*data, linkMap_) || !readInt(*data, linkTileX_) || !readInt(*data, linkTileY_)) return false;
    if (tag == kTagLink) return true;
    return readString(*data, codeText_);
}

void DormantObject::saveDataEx(base::Data* data) const
{
    int tag = tagForSave();
    data->writeInt32(tag);
    if (tag == kTagPlain) return;
    data->writeInt32(extendLeft_);
    data->writeInt32(extendRight_);
    data->writeInt32(extendBottom_);
    data->writeInt32(extendTop_);
    if (tag == kTagExtents) return;
    data->writeUTF(linkMap_);
    data->writeInt32(linkTileX_);
    data->writeInt32(linkTileY_);
    if (tag == kTagLink) return;
    data->writeUTF(codeText_);
}
