#pragma once
// An ice block that slides one cell at a time inside its frosted area: down when stood on, up
// when hit from below, sideways when pushed. The area lights up whenever the hero tries to move
// it and dims again over a few frames. Put back, it stays where it was left.
#include "engine/scene/node.h"
#include "platformer/level_object.h"

class MapData;

class IceBlock : public LevelObject {
public:
    static constexpr float kSlideStep = 4; // points per frame
    static constexpr uint8_t kAreaDim = 100; // opacity, 0 to 255
    static constexpr uint8_t kAreaLit = 255; // opacity
    static constexpr int kAreaFade = 4; // opacity lost per frame

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
    // The holder and the area live in the map beside the block; they leave with it.
    void willBeRemove(LevelSession*) override;

    // The sliding sound, for a caller that moves the block itself.
    void effect();

    int getCellX() const { return cellX_; }
    int getCellY() const { return cellY_; }
    bool isMoving() const { return moving_; }
    engine::Node* getHolder() const { return holder_.get(); }
    engine::Node* getArea() const { return area_.get(); }

private:
    void updateTileLastToNext2();
    // Lights the area and, when allowed, starts the slide to the target cell.
    void tryMove(bool allowed, int targetX, int targetY);

    MapData* map_ = nullptr;
    engine::RefPtr<engine::Node> holder_;
    engine::RefPtr<engine::Node> area_;
    int cellX_ = 0;
    int cellY_ = 0;
    int targetX_ = 0;
    int targetY_ = 0;
    bool moving_ = false;
};
