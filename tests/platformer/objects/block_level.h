#pragma once
// Levels for the block and enemy tests: rows as text and placed objects whose catalogue entry a
// test may reshape (a longer rail, a taller area), played in a real session.
#include <string>
#include <vector>

#include "../level_session_support.h"

namespace block_test {

// One placed object, stretched as the level editor does: extra tiles on each side.
struct Placed {
    std::string key;
    int x = 0;
    int y = 0;
    int moreRight = 0;
    int moreUp = 0;
    int moreDown = 0;
    int moreLeft = 0;
};

class BlockLevelTest : public session_test::SessionTest {
protected:
    static constexpr int kTile = 40;

    // Rows in the tests' tile legend (support/tile_legend.h).
    void saveLevel(const std::string& name, const std::vector<std::string>& rows, const std::vector<Placed>& objects)
    {
        auto catalogue = ObjCatalogue::load();
        auto map = engine::makeRef<MapData>();
        const int countY = static_cast<int>(rows.size());
        const int countX = static_cast<int>(rows[0].size());
        ASSERT_TRUE(map->initWith(countX, countY, kTile));
        map->setNameFile(name);
        for (int r = 0; r < countY; ++r)
            for (int x = 0; x < countX; ++x) {
                const char c = rows[static_cast<size_t>(countY - 1 - r)][static_cast<size_t>(x)];
                map->setTileIdData(x, r, tile_legend::tileIdOf(c));
            }
        ASSERT_NE(catalogue.find("start"), nullptr);
        map->addTileObj(0, countY - 1, *catalogue.find("start"));
        for (const Placed& p : objects) {
            ASSERT_NE(catalogue.find(p.key), nullptr) << p.key;
            DormantObject* placed = map->addTileObj(p.x, p.y, *catalogue.find(p.key));
            ASSERT_NE(placed, nullptr) << p.key;
            placed->setExtends(p.moreLeft, p.moreRight, p.moreDown, p.moreUp);
        }
        map->saveData(name);
    }

    template <class T> static T* liveOf(LevelSession* session)
    {
        for (const LevelObjectPtr& live : session->getLiveObjects())
            if (auto* found = dynamic_cast<T*>(live.get())) return found;
        return nullptr;
    }

    // Holds one direction (or none) on the session's controls.
    static void hold(LevelSession* session, bool left, bool right)
    {
        session->getLeftMarker()->setVisible(left);
        session->getRightMarker()->setVisible(right);
    }
};

} // namespace block_test
