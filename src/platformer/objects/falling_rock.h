#pragma once
// A loose rock over a gap: when the hero comes into its watch area it trembles for 24 frames,
// then drops 9 points a frame until it hits something, crushing whoever is under it. A small
// rock becomes a stone tile where it lands; a big one rests there and, once out of sight, is
// back armed at its start.
#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"

class Character;
class MapData;

class FallingRock : public LevelObject {
public:
    static constexpr int kWaiting = -1;
    static constexpr int kFalling = 0;
    static constexpr int kShakeFrames = 24; // frames
    static constexpr float kFallStep = 9; // points per frame

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
    // A big rock gives back the cells it came to rest on.
    void willBeRemove(LevelSession* session) override;

    // The rock's size in tiles, chosen by its type key before initWith.
    void setBody(int width, int height)
    {
        bodyWidth_ = width;
        bodyHeight_ = height;
    }
    int getBodyWidth() const { return bodyWidth_; }
    int getBodyHeight() const { return bodyHeight_; }
    int getCountdown() const { return countdown_; }
    bool isLanded() const { return landed_; }
    int getLandingRow() const { return landingRow_; }
    engine::Sprite* getPicture() const { return picture_; }
    float getPictureBaseY() const { return pictureBaseY_; }

private:
    void fillTile(MapData& map);
    void clearTile(MapData& map);
    void fillTile2(MapData& map);
    void clearTile2(MapData& map);
    // Where the hero is, against the rock as a solid block.
    void collide(Character& hero);
    void fall(LevelSession* session);
    void effectKhoi();
    void effectKhoi2(float offsetX, float offsetY, float duration, float moveX, float moveY, float turn);

    int bodyWidth_ = 1;
    int bodyHeight_ = 1;
    int bodyX_ = 0;
    int bodyY_ = 0;
    int countdown_ = kWaiting;
    bool landed_ = false;
    engine::Sprite* picture_ = nullptr;
    float pictureBaseY_ = 0;
    int landingRow_ = -1;
};
