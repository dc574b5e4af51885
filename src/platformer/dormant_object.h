#pragma once
// A placed object that is not live: the object as the level file stores it. It sits in the cell
// list of its anchor cell until the level session makes it live, and comes back (possibly at
// another cell, with a saved status) when it is put back.
#include <string>

#include "data/data.h"
#include "engine/ref.h"
#include "platformer/catalogue_entry.h"

class DormantObject : public engine::Ref {
public:
    // The tag that heads the per-object part of a record and says which fields follow.
    static constexpr int kTagPlain = 0;
    static constexpr int kTagExtents = 32;
    static constexpr int kTagLink = 33;
    static constexpr int kTagCode = 34;

    explicit DormantObject(const CatalogueEntry& data) : data_(data) {}

    CatalogueEntry& getData() { return data_; }
    const CatalogueEntry& getData() const { return data_; }

    // The anchor cell: the lower-left cell of the object as the level placed it.
    int getTileX() const { return tileX_; }
    int getTileY() const { return tileY_; }
    void setTile(int x, int y)
    {
        tileX_ = x;
        tileY_ = y;
    }
    // The cell whose list holds the object. It is the anchor cell except for an object that was
    // put back where it stood; range queries and back positions go by this cell.
    int getCellX() const { return cellX_; }
    int getCellY() const { return cellY_; }
    void setCell(int x, int y)
    {
        cellX_ = x;
        cellY_ = y;
    }

    int getExtendLeft() const { return extendLeft_; }
    int getExtendRight() const { return extendRight_; }
    int getExtendBottom() const { return extendBottom_; }
    int getExtendTop() const { return extendTop_; }
    void setExtends(int left, int right, int bottom, int top);
    bool hasExtends() const { return extendLeft_ || extendRight_ || extendBottom_ || extendTop_; }

    const std::string& getLinkMap() const { return linkMap_; }
    void setLinkMap(const std::string& name) { linkMap_ = name; }
    int getLinkTileX() const { return linkTileX_; }
    int getLinkTileY() const { return linkTileY_; }
    void setLinkTile(int x, int y)
    {
        linkTileX_ = x;
        linkTileY_ = y;
    }
    const std::string& getCodeText() const { return codeText_; }
    void setCodeText(const std::string& text) { codeText_ = text; }
    // Link map, link tile and code text of another object.
    void copyLinksFrom(const DormantObject& other);

    bool isPlacedByPosition() const { return placedByPosition_; }
    int getOffsetX() const { return offsetX_; }
    int getOffsetY() const { return offsetY_; }
    void setPlacedAtOffset(int x, int y);

    // The state a live object left behind; created on first use.
    base::Data* newDataForSave();
    base::Data* getDataForSave() const { return savedStatus_.get(); }

    // The per-object part of a record: the tag and the fields it announces. False on a record
    // cut short; the object is then left in an unspecified but valid state.
    bool loadDataEx(base::Data* data);
    void saveDataEx(base::Data* data) const;
    int tagForSave() const;

private:
    CatalogueEntry data_;
    int tileX_ = 0;
    int tileY_ = 0;
    int cellX_ = 0;
    int cellY_ = 0;
    int extendLeft_ = 0;
    int extendRight_ = 0;
    int extendBottom_ = 0;
    int extendTop_ = 0;
    std::string linkMap_;
    int linkTileX_ = 0;
    int linkTileY_ = 0;
    std::string codeText_;
    bool placedByPosition_ = false;
    int offsetX_ = 0;
    int offsetY_ = 0;
    engine::RefPtr<base::Data> savedStatus_;
};

using TileObjPtr = engine::RefPtr<DormantObject>;
