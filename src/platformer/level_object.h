#pragma once
// The base of every live level object. A placed object near the camera is taken out of the map,
// becomes one of these, runs every frame, and goes back into the map as a placed object when it
// has drifted out of range (or is dropped once it is finished).
#include <cstdint>
#include <string>

#include "data/data.h"
#include "engine/scene/node.h"
#include "platformer/catalogue_entry.h"

class LevelSession;
class DormantObject;

class LevelObject : public engine::Node {
public:
    // Once, right after creation and placement.
    virtual bool initWith(DormantObject* placed, LevelSession* session) = 0;
    // Every frame before the hero update.
    virtual void updateBegin(LevelSession* session) = 0;
    // Inside the hero update, after its speeds are decided and before it moves.
    virtual void updateBeforeCharMove(LevelSession*) {}
    // Every frame after the camera, until the removed flag is set.
    virtual void updateEnd(LevelSession* session) = 0;
    // The state kept in the map while the object is put back (keep-status flag).
    virtual void saveStatus(base::Data* data) = 0;
    virtual void loadStatus(base::Data* data) = 0;
    // Just before the object leaves the scene.
    virtual void willBeRemove(LevelSession*) {}

    void setDataBegin(const CatalogueEntry& entry, int tileX, int tileY);
    const CatalogueEntry& getData() const { return data_; }
    CatalogueEntry& getData() { return data_; }
    int getTileX() const { return tileX_; }
    int getTileY() const { return tileY_; }

    // The anchor box (anchor cell, catalogue size) and the current box (position, content
    // size) against a rectangle; touching edges meet.
    bool beginIntersectsCamera(const engine::Rect& rect, int sizeTile) const;
    bool currentIntersectsCamera(const engine::Rect& rect, int sizeTile) const;

    std::string codeText;
    std::string linkMap;
    int linkTileX = 0;
    int linkTileY = 0;
    bool removed = false;
    bool returnWhenRemoved = false;
    bool keepStatus = false;
    bool keepPosition = false;
    bool stayActive = false;
    uint8_t classFlag = 0;

private:
    CatalogueEntry data_;
    int tileX_ = 0;
    int tileY_ = 0;
};

using LevelObjectPtr = engine::RefPtr<LevelObject>;
