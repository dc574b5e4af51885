// Feeds arbitrary bytes to the level-file reader, which also reads maps that come from outside
// the game (the writable directory, the server): whatever the bytes, loading must end with a
// clean answer, and a map that loads must write back, answer range queries and load again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data.h"
#include "engine/log.h"
#include "platformer/catalogue_entry.h"
#include "platformer/map_data.h"

namespace {

const ObjCatalogue& catalogue()
{
    static const ObjCatalogue instance = [] {
        engine::setLogQuiet(true);
        return *ObjCatalogue::parse(R"({"start": {"w": 1, "h": 2, "limit": 1},
                                        "wide": {"w": 4, "h": 1, "isSetRect1": 1},
                                        "tall": {"w": 1, "h": 3, "pos_y": 5}})");
    }();
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    for (bool playing : {false, true}) {
        base::Data input(bytes, static_cast<int>(size));
        auto map = engine::makeRef<MapData>();
        map->setIsPlaying(playing);
        map->setIsOrderBack(playing);
        if (!map->loadData2(&input, catalogue())) continue;
        std::vector<TileObjPtr> found;
        const float s = static_cast<float>(map->getSizeTile());
        map->findTileObjInRect(engine::Vec2(-s, -s), engine::Size(s * 30, s * 20), found);
        for (const TileObjPtr& object : found) map->removeTileObj(object.get());
        base::Data written;
        map->saveData2(&written);
        auto again = engine::makeRef<MapData>();
        if (!again->loadData2(&written, catalogue())) __builtin_trap();
    }
    return 0;
}
