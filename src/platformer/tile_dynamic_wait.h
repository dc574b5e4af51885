#pragma once
// A tile change that waits until its cell is well out of sight, so a player never sees a broken
// block come back.
#include <cstdint>

#include "engine/scene/node.h"

class LevelSession;

class TileDynamicWait : public engine::Node {
public:
    bool initWith(int id, int column, int row);
    // Done once the tile's box no longer meets the camera rectangle grown by two tiles.
    void updateEnd(LevelSession* session, engine::Node* camera);

    int getId() const { return id_; }
    int getColumn() const { return column_; }
    int getRow() const { return row_; }
    bool isDone() const { return done_; }

private:
    int id_ = -1;
    int column_ = 0;
    int row_ = 0;
    bool done_ = false;
};
