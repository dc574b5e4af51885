// How the camera frames a round: the void past the map's edges never shows, and a hero waiting
// for a plank or a lift sees it coming.
#include <gtest/gtest.h>

#include "platformer/camera_framing.h"

namespace {

// Checks two camera calculations against hand-worked tables: keepMapInView limits where the map is
// placed in the view, and leanTowardAwaitedPlatform shifts the focus from the hero toward a
// platform out of sight. Each test loops over rows of plain numbers and prints the row's text when
// a value differs.
struct BoundsCase {
    const char* what;
    engine::Vec2 wanted;
    engine::Size map;
    engine::Vec2 kept;
};

TEST(CameraFraming, TheMapNeverLetsTheVoidShow)
{
    const engine::Size view(960, 640);
    // On each axis the offset stays between view minus map and 0: 960 - 3000 = -2040 and 640 -
    // 1200 = -560. A map narrower than the view has no such range and gets half the spare width,
    // (960 - 600) / 2 = 180.
    const BoundsCase cases[] = {
        {"inside a big map", {-500, -300}, {3000, 1200}, {-500, -300}},
        {"past the left edge", {120, -300}, {3000, 1200}, {0, -300}},
        {"past the right edge", {-2500, -300}, {3000, 1200}, {-2040, -300}},
        {"below the bottom row", {-500, 40}, {3000, 1200}, {-500, 0}},
        {"above the top row", {-500, -900}, {3000, 1200}, {-500, -560}},
        {"a map exactly the view's size", {-10, 10}, {960, 640}, {0, 0}},
        {"a narrow map stands centred", {-300, 0}, {600, 1200}, {180, 0}},
        {"a short map keeps its bottom row at the bottom", {-500, -80}, {3000, 400}, {-500, 0}},
    };
    for (const BoundsCase& c : cases) {
        const engine::Vec2 kept = keepMapInView(c.wanted, c.map, view);
        EXPECT_FLOAT_EQ(kept.x, c.kept.x) << c.what;
        EXPECT_FLOAT_EQ(kept.y, c.kept.y) << c.what;
    }
}

struct LeanCase {
    const char* what;
    std::vector<engine::Rect> platforms;
    engine::Vec2 lean;
};

TEST(CameraFraming, AWaitingHeroSeesThePlatformComing)
{
    // The view of a 960 x 640 session at the map's scale of 1.2, centred on the hero's feet.
    const engine::Size view(800, 533);
    const engine::Vec2 hero(1000, 400);
    // The lean runs from the hero to the platform's centre, cut on each axis to half the view less
    // 110, so 290 across and 156.5 up. The lift at 960, 700 has its centre at 1020, 710: 20, 310
    // becomes 20, 156.5.
    const LeanCase cases[] = {
        {"no platform near", {}, {0, 0}},
        {"a plank in sight", {{1100, 380, 120, 20}}, {0, 0}},
        {"a lift just off the top", {{960, 700, 120, 20}}, {20, 156.5f}},
        {"a plank off the right edge, as far as the hero may be from the edge", {{1500, 380, 120, 20}}, {290, -10}},
        {"a plank far off the left edge", {{100, 390, 120, 20}}, {-290, 0}},
        {"beyond reach", {{3000, 400, 120, 20}}, {0, 0}},
        {"the nearer of two out of sight", {{1500, 380, 120, 20}, {960, 700, 120, 20}}, {20, 156.5f}},
        {"one in sight does not hide one coming", {{1100, 380, 120, 20}, {960, 700, 120, 20}}, {20, 156.5f}},
    };
    for (const LeanCase& c : cases) {
        const engine::Vec2 lean = leanTowardAwaitedPlatform(hero, view, c.platforms);
        EXPECT_FLOAT_EQ(lean.x, c.lean.x) << c.what;
        EXPECT_FLOAT_EQ(lean.y, c.lean.y) << c.what;
        const engine::Vec2 focus = hero + lean;
        EXPECT_LE(std::abs(focus.x - hero.x), view.width / 2 - 100) << c.what << ": the hero stays well in view";
        EXPECT_LE(std::abs(focus.y - hero.y), view.height / 2 - 100) << c.what << ": the hero stays well in view";
    }
}

} // namespace
