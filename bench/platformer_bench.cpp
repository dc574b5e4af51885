// The per-frame work of a level session that grows with the level: the hero against the tiles,
// and the range query that wakes objects near the camera.
#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "platformer/character.h"
#include "platformer/hero_motion.h"
#include "platformer/map_data.h"

namespace {

// Only the tile size and the collision lookup reach the map. The callbacks that would change it or
// play effects do nothing, so the floor stays whole however long the loop runs and the time is
// that of the hero's motion.
class GridWorld : public HeroWorld {
public:
    explicit GridWorld(MapData& map) : map_(map) {}
    int tileSize() const override { return map_.getSizeTile(); }
    int8_t collisionId(int x, int y) const override { return map_.getTileIdData(x, y); }
    void breakTile(int, int) override {}
    void collectCoins() override {}
    void beforeCharMove() override {}
    void playJumpSound(bool) override {}
    void setJumpMarkerShown(bool) override {}

private:
    // Not owned: the map must outlive the world.
    MapData& map_;
};

engine::RefPtr<MapData> floorMap(int countX, int countY)
{
    auto map = engine::makeRef<MapData>();
    map->initWith(countX, countY, 40);
    // Only row 0 is written; the rows above stay as initWith leaves them.
    for (int x = 0; x < countX; ++x) map->setTileIdData(x, 0, 0);
    return map;
}

void HeroRunsAndJumps(benchmark::State& state)
{
    engine::setLogQuiet(true);
    auto map = floorMap(2000, 20);
    GridWorld world(*map);
    auto hero = engine::makeRef<Character>();
    hero->setContentSize(engine::Size(26, 53));
    hero->setPosition(41, 40);
    HeroInput input;
    input.right = true;
    for (auto _ : state) {
        ++input.frame;
        if (input.frame % 50 == 0) input.jumpKeyFrame = input.frame;
        // The floor is 2000 tiles of 40, 80000 units long, so the hero is sent back to the start
        // well before its end.
        if (hero->getPositionX() > 70000) hero->setPositionX(41);
        hero_motion::updateCharacter(*hero, world, input);
    }
}
BENCHMARK(HeroRunsAndJumps);

void RangeQueryOverAScreen(benchmark::State& state)
{
    engine::setLogQuiet(true);
    auto map = floorMap(2000, 20);
    map->setIsOrderBack(true);
    CatalogueEntry wide;
    wide.key = "wide";
    wide.w = static_cast<int>(state.range(0));
    wide.h = 1;
    for (int x = 0; x < 2000; x += 7) map->addTileObj(x, 1 + x % 5, wide);
    std::vector<TileObjPtr> found;
    float x = 0;
    for (auto _ : state) {
        found.clear();
        map->findTileObjInRect(engine::Vec2(x, 0), engine::Size(880, 613), found);
        benchmark::DoNotOptimize(found.data());
        x = x > 70000 ? 0 : x + 5;
    }
}
BENCHMARK(RangeQueryOverAScreen)->Arg(1)->Arg(8);

} // namespace
