/*
 * Fills the map node with sprites from left to right and keeps no state of its own: the sprites
 * belong to the map, and the clouds move through their own actions. The map needs its content size
 * before addTreesAndHouses, which reads the height from it. Path and gates are placed with the
 * same constants that space the rounds, so a change there moves them together.
 */
#include "menus/round_scenery.h"

#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite.h"
#include "platformer/world_look.h"

namespace round_scenery {

namespace {

constexpr const char* kGround = "common_back/round_back_01.png";
constexpr const char* kTrees = "common_back/round_back_02.png";
constexpr const char* kHouses = "common_back/round_back_03.png";
constexpr const char* kCloud = "common_back/round_back_04.png";

// The returned pointer is borrowed; the map holds the sprite.
engine::Sprite* place(engine::Node* map, const char* file, engine::Vec2 anchor, float x, float y)
{
    auto sprite = engine::Sprite::create(file);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(x, y);
    map->addChild(sprite);
    return sprite.get();
}

// Each lap first puts the cloud just outside the left edge. Without that step the second lap would
// start at its own target and the cloud would stand still.
void driftForever(engine::Node* cloud, float width, float secondsToCross)
{
    const float y = cloud->getPositionY();
    cloud->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::Place::create(engine::Vec2(-cloud->getContentSize().width, y)),
         engine::MoveTo::create(secondsToCross, engine::Vec2(width, y))})));
}

} // namespace

void addGround(engine::Node* map, float width)
{
    // Every second piece is mirrored top to bottom, so the seams between pieces match.
    bool flipped = false;
    for (float x = 0; x < width;) {
        engine::Sprite* piece = place(map, kGround, {0, 0}, x, 0);
        piece->setFlippedY(flipped);
        flipped = !flipped;
        const float pieceWidth = piece->getContentSize().width;
        // A piece no wider than 1 would not move x forward, and the loop would never end.
        if (pieceWidth <= 1) break;
        // Neighbours overlap by one point so that no gap shows: pieces 1024 wide start at 0, 1023
        // and 2046.
        x += pieceWidth - 1;
    }
}

// Repeats a block of centred trees, then houses and trees low and high, until the width is used
// up. With trees 700 wide after scaling, the first houses stand at 700 and the next block begins
// at 2300.
void addTreesAndHouses(engine::Node* map, float width)
{
    const float height = map->getContentSize().height;
    float x = 0;
    do {
        engine::Sprite* trees = place(map, kTrees, {0, 0.5f}, x, height * 0.5f);
        trees->setScale(0.7f);
        // The content size ignores the scale, so the drawn width has to be worked out by hand.
        const float treesWidth = trees->getContentSize().width * 0.7f;
        if (treesWidth <= 0) return;
        x += treesWidth;
        if (x > width) return;
        place(map, kHouses, {0, 0}, x, 50);
        place(map, kTrees, {0, 0}, x, 300);
        if (x + 600 > width) return;
        place(map, kHouses, {0, 0}, x + 1090, 330);
        place(map, kTrees, {0, 1}, x + 600, 270);
        x += 1600;
    } while (x <= width);
}

void addPath(engine::Node* map, float width)
{
    // Only the one-point centre of the picture stretches, so the path's ends keep their shape at
    // any map width.
    auto path = engine::Scale9Sprite::createWithSpriteFrameName("stage_way.png", engine::Rect(120, 150, 1, 1));
    path->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    path->setOpacity(120);
    // Together with the x of 150 this leaves 150 free at both ends of the map.
    path->setContentSize(engine::Size(width - 300, 167));
    path->setAnchorPoint({0, 0});
    path->setPosition(150, kPathY);
    map->addChild(path);
}

// Compares each round with the one before it, hence the start at 1. For a border between rounds 3
// and 4, at x 1280 and 1580, the gate stands at 1430.
void addWorldGates(engine::Node* map, int lastRound)
{
    for (int round = 1; round <= lastRound; ++round) {
        if (worldOfRound(round) == worldOfRound(round - 1)) continue;
        const char* gate = nullptr;
        switch (worldOfRound(round)) {
        case World::LAKE:
            gate = "world_gate_lake.png";
            break;
        case World::MOUNTAIN:
            gate = "world_gate_mountain.png";
            break;
        case World::AURORA:
            gate = "world_gate_aurora.png";
            break;
        case World::VILLAGE:
            // The village has no gate picture; this goes on with the next round, past the sprite
            // below.
            continue;
        }
        auto sprite = engine::Sprite::createWithSpriteFrameName(gate);
        sprite->setAnchorPoint({0.5f, 0});
        // Halfway between the two rounds, its feet on the middle of the path.
        sprite->setPosition(kLeftMargin + (static_cast<float>(round) - 0.5f) * kRoundStep, kPathY + 40);
        map->addChild(sprite);
    }
}

void addClouds(engine::Node* map, float width, float screenWidth)
{
    const float secondsToCross = 12 * width / screenWidth;
    for (int i = 0; i < 4; ++i) {
        auto cloud = engine::Sprite::create(kCloud);
        cloud->setAnchorPoint({0, 0});
        const float y = i % 2 == 0 ? 330 : 10;
        // The clouds start a quarter of the map apart, each shifted left by its own width, so the
        // first begins fully outside.
        cloud->setPosition(i * width * 0.25f - cloud->getContentSize().width, y);
        map->addChild(cloud);
        // A plain pointer is enough because the action runs on the cloud itself; a counted one
        // would let the cloud's own action hold the cloud.
        engine::Node* node = cloud.get();
        // The first crossing is shorter for a cloud that starts further right, which keeps the
        // speeds about equal. With 48 seconds for the whole width, the four take 48, 36, 24 and
        // 12.
        cloud->runAction(engine::Sequence::create(
            {engine::MoveTo::create(secondsToCross - 0.25f * secondsToCross * i, engine::Vec2(width, y)),
             engine::CallFunc::create([node, width, secondsToCross] { driftForever(node, width, secondsToCross); })}));
    }
}

} // namespace round_scenery
