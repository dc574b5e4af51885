// The head-up display never has the level's coins, bricks or objects behind it, in sampled frames
// of every round's replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/resource_map_editor.h"
#include "engine/log.h"
#include "engine/render/render_backend.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "platformer/headless_runner.h"
#include "platformer/level_session.h"

namespace {

namespace fs = std::filesystem;

// One frame in 150 is compared, as each comparison costs two draws and two read-backs; a replay
// that runs the full 12000 frames gives about 80 samples.
constexpr int kSampleEvery = 150;
// Points cut off each side of the display's area before comparing, so a 200 by 60 area shrinks to
// 176 by 36.
constexpr float kCorner = 12;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pixels of the area (design points, y up) that differ between two pictures of the same frame.
int differingPixels(const engine::RgbaImage& a, const engine::RgbaImage& b, const engine::Rect& area)
{
    // Both pictures must have the same size, and the area must lie inside them: the index comes
    // from a alone and nothing is clipped.
    int count = 0;
    for (int y = int(area.getMinY()); y < int(area.getMaxY()); ++y)
        for (int x = int(area.getMinX()); x < int(area.getMaxX()); ++x) {
            // Rows are stored from the top while y counts from the bottom: in a 960 by 640
            // picture, x 5 and y 0 is row 639, byte (639 * 960 + 5) * 4 = 2453780.
            const size_t at = (size_t(a.height - 1 - y) * size_t(a.width) + size_t(x)) * 4;
            // Alpha is left out, and the break counts a pixel once however many of its channels
            // differ.
            for (size_t c = 0; c < 3; ++c)
                if (a.rgba[at + c] != b.rgba[at + c]) {
                    ++count;
                    break;
                }
        }
    return count;
}

// Drawn with and without the level, the head-up display's area looks the same: no coin, brick
// or object of the level ever shows behind the figures.
TEST(HudClearance, NothingOfTheLevelShowsBehindTheHudInAnyReplay)
{
    engine::setLogQuiet(true);
    // The picture is as large as the design size set below, so one point is one pixel, which
    // differingPixels relies on when it uses points as indices.
    auto renderer = engine::createOffscreenRenderer(960, 640);
    ASSERT_NE(renderer, nullptr);
    renderer->setDesignSize(engine::Size(960, 640));
    ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
    int sampled = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(__FILE__).parent_path() / "replays")) {
        const fs::path replay = entry.path();
        if (replay.extension() != ".txt" || replay.filename().string().find(".retry") != std::string::npos) continue;
        const std::string level = replay.stem().string();
        SCOPED_TRACE(level);
        std::vector<ScriptCommand> script;
        std::string error;
        ASSERT_TRUE(parseInputScript(readFile(replay), script, error)) << error;
        auto& director = engine::Director::getInstance();
        director.reset();
        auto scene = engine::Scene::create();
        director.runWithScene(scene);
        auto root = engine::Node::create();
        root->setContentSize(director.getVisibleSize());
        scene->addChild(root);
        HeadlessOptions options;
        options.level = level;
        options.frames = 60 * 200;
        FILE* out = std::fopen("/dev/null", "w");
        auto driver = engine::makeRef<HeadlessDriver>();
        ASSERT_TRUE(driver->initWith(root.get(), options, script, out));
        scene->addChild(driver);
        int seen = 0;
        while (driver->getEnd() == HeadlessDriver::End::RUNNING) {
            director.step();
            LevelSession* session = driver->getSession();
            if (driver->getFrame() % kSampleEvery != 0 || !session || !session->getMap()) continue;
            ++sampled;
            director.drawScene(*renderer);
            const engine::RgbaImage withLevel = renderer->readPixels();
            // Hiding the map also hides the live objects, which are its children. No step runs
            // between the two draws, so the game stands at the same frame in both.
            session->getMap()->setVisible(false);
            director.drawScene(*renderer);
            const engine::RgbaImage withoutLevel = renderer->readPixels();
            session->getMap()->setVisible(true);
            // The plate's rounded corners let the scene through, as they should.
            const engine::Rect hud = session->getHudArea();
            const engine::Rect inside(hud.origin.x + kCorner, hud.origin.y + kCorner, hud.size.width - 2 * kCorner,
                                      hud.size.height - 2 * kCorner);
            // Every differing sample raises seen, but only the first three are reported: five such
            // samples give three messages here and a count of 5 below.
            if (differingPixels(withLevel, withoutLevel, inside) > 0 && seen++ < 3)
                ADD_FAILURE() << "the level shows behind the HUD at frame " << driver->getFrame();
        }
        EXPECT_EQ(seen, 0) << "sampled frames with the level behind the HUD";
        std::fclose(out);
        director.reset();
    }
    // Guards against passing on nothing, such as no replays found or runs that end early: 401
    // samples need about 60000 frames in total.
    EXPECT_GT(sampled, 400);
    engine::setLogQuiet(false);
}

} // namespace
