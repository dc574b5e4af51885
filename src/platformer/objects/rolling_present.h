#pragma once
// A present that tumbles over one cell when the hero pushes it, and drops cell by cell into any
// gap below it. Its picture lives in a holder beside it in the map so that it can turn about
// the edge it rolls over while its cell moves in one step. Put back, it stays where it was left.
#include "engine/scene/node.h"
#include "platformer/level_object.h"

class MapData;

class RollingPresent : public LevelObject {
public:
    static constexpr float kFallStep = 4; // points per frame
    static constexpr float kRollSeconds = 0.2f; // seconds a tumble takes

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
    // The holder lives in the map beside the box; it leaves with it.
    void willBeRemove(LevelSession*) override;

    int getCellX() const { return cellX_; }
    int getCellY() const { return cellY_; }
    bool isFalling() const { return falling_; }
    bool isRolling() const { return rolling_; }
    engine::Node* getHolder() const { return holder_.get(); }
    engine::Node* getInner() const { return inner_; }

private:
    void updateTileLastToNext1();
    void updateTileLastToNext2();
    void roll(int towards);

    MapData* map_ = nullptr;
    engine::RefPtr<engine::Node> holder_;
    engine::Node* inner_ = nullptr;
    int cellX_ = 0;
    int cellY_ = 0;
    int targetX_ = 0;
    int targetY_ = 0;
    bool falling_ = false;
    bool rolling_ = false;
};
