#pragma once
// One tile of the grid: its id and, in play, the picture that shows it. The tile itself is never
// drawn; only its picture joins the tile batch.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/node.h"

class TileData {
public:
    static constexpr int8_t kEmpty = -1;
    static constexpr int8_t kGround = 2;
    static constexpr int8_t kStickyWall = 3;
    static constexpr int8_t kBrick = 5;
    static constexpr int8_t kCoin = 6;
    static constexpr int8_t kInvisibleSolid = 7;
    static constexpr int8_t kInvisibleEmpty = 8;

    int8_t getId() const { return id_; }
    // Changes the id. In play a brick or coin turning empty animates its old picture away.
    void setId(int8_t id);
    // Builds the play picture from the id and the open sides around the tile.
    void setIdForGame(const std::vector<TileData>& tiles, int index, int countX, int countY, int sizeTile,
                      const std::string& groundFolder);

    bool getDrawDebug() const { return drawDebug_; }
    void setDrawDebug(bool on) { drawDebug_ = on; }
    engine::Node* getFather() const { return father_; }
    void setFather(engine::Node* father) { father_ = father; }
    engine::Node* getPicture() const { return picture_.get(); }
    // Shows the picture when there is one and the tile is not empty.
    void setShown(bool shown);
    // Drops the picture from the batch.
    void clearPicture();

private:
    int8_t id_ = kEmpty;
    bool drawDebug_ = true;
    engine::Node* father_ = nullptr;
    engine::RefPtr<engine::Node> picture_;
};
