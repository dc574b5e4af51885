// What a level session costs per frame as its level fills up: a generated level with its
// objects at 1x, 2x, 4x and 8x (200 and more of them awake at the top), stepped for the logic and
// drawn on a 960 x 640 software surface for the picture; and what opening a round costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "core/resource_map_editor.h"
#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/render/render_backend.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "platformer/catalogue_entry.h"
#include "platformer/level_session.h"
#include "platformer/map_data.h"
#include "platformer/session_dialog.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 120;
constexpr int kRows = 16;

// A floor along the bottom, and `density` bands of moving platforms, bats, walkers and fire
// filling the first screens, where the hero stands.
std::string saveGeneratedLevel(int density)
{
    const std::string name = "bench_level_" + std::to_string(density);
    auto catalogue = ObjCatalogue::load();
    auto map = engine::makeRef<MapData>();
    map->initWith(kColumns, kRows, 40);
    map->setNameFile(name);
    for (int x = 0; x < kColumns; ++x) map->setTileIdData(x, 0, 0);
    // A wall keeps the objects away from the hero, so that nothing ends the session.
    for (int y = 1; y < kRows; ++y) map->setTileIdData(5, y, 0);
    map->addTileObj(2, 1, *catalogue.find("start"));
    const char* kinds[] = {"bat", "tile_move", "stompo_right", "fire_up", "tile_move2"};
    int placed = 0;
    for (int band = 0; band < density; ++band)
        for (int x = 7; x < 27; ++x)
            for (int y = 2 + band % 3; y < kRows - 1; y += 3) {
                const char* kind = kinds[placed++ % 5];
                if (const CatalogueEntry* entry = catalogue.find(kind)) map->addTileObj(x, y, *entry);
            }
    map->saveData(name);
    return name;
}

struct Session {
    engine::RefPtr<engine::Scene> scene;
    LevelSession* session = nullptr;
};

Session openSession(const std::string& name, int mode)
{
    auto& director = engine::Director::getInstance();
    director.reset();
    Session opened;
    opened.scene = engine::Scene::create();
    director.runWithScene(opened.scene);
    auto session = engine::makeRef<LevelSession>();
    session->setSessionMode(mode);
    engine::Scene* scene = opened.scene.get();
    session->onLoaded = [scene](LevelSession* s) { scene->addChild(s); };
    session->initWith(nullptr, engine::Size(960, 640), name, -1, -1, "");
    opened.session = session.get();
    return opened;
}

void LevelLogic(benchmark::State& state)
{
    const int density = int(state.range(0));
    Session opened = openSession(saveGeneratedLevel(density), LevelSession::kModeLocal);
    auto& director = engine::Director::getInstance();
    for (int i = 0; i < 60; ++i) director.step();
    for (auto _ : state) director.step();
    state.counters["live"] = double(opened.session->getLiveObjects().size());
    state.counters["paused"] = opened.session->getPauseCount();
    director.reset();
}
BENCHMARK(LevelLogic)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void LevelDraw(benchmark::State& state)
{
    const int density = int(state.range(0));
    Session opened = openSession(saveGeneratedLevel(density), LevelSession::kModeLocal);
    auto& director = engine::Director::getInstance();
    auto renderer = engine::createOffscreenRenderer(960, 640);
    renderer->setDesignSize(director.getVisibleSize());
    for (int i = 0; i < 60; ++i) director.step();
    for (auto _ : state) {
        state.PauseTiming();
        director.step();
        state.ResumeTiming();
        director.drawScene(*renderer);
    }
    state.counters["live"] = double(opened.session->getLiveObjects().size());
    state.counters["draw_calls"] = renderer->getStats().drawCalls;
    director.reset();
}
BENCHMARK(LevelDraw)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// The busiest round as it is played, the hero waiting at its start.
void RoundLogic(benchmark::State& state)
{
    Session opened = openSession("Map5", LevelSession::kModeRounds);
    auto& director = engine::Director::getInstance();
    for (int i = 0; i < 60; ++i) director.step();
    for (auto _ : state) director.step();
    state.counters["live"] = double(opened.session->getLiveObjects().size());
    director.reset();
}
BENCHMARK(RoundLogic)->Unit(benchmark::kMicrosecond);

// The busiest round drawn at the window's size, the hero waiting at its start: the frame the
// draw figure in the README is about.
void RoundDraw(benchmark::State& state)
{
    Session opened = openSession("Map5", LevelSession::kModeRounds);
    auto& director = engine::Director::getInstance();
    auto renderer = engine::createOffscreenRenderer(960, 640);
    renderer->setDesignSize(director.getVisibleSize());
    // Past the white flash of the opening, which lasts a second.
    for (int i = 0; i < 90; ++i) director.step();
    for (auto _ : state) {
        state.PauseTiming();
        director.step();
        state.ResumeTiming();
        director.drawScene(*renderer);
    }
    state.counters["draw_calls"] = renderer->getStats().drawCalls;
    director.reset();
}
BENCHMARK(RoundDraw)->Unit(benchmark::kMicrosecond);

// Opening the busiest round again, as a retry or the result screen's "NEXT" does.
void RoundLoad(benchmark::State& state)
{
    for (auto _ : state) {
        Session opened = openSession("Map5", LevelSession::kModeRounds);
        benchmark::DoNotOptimize(opened.session);
    }
    engine::Director::getInstance().reset();
}
BENCHMARK(RoundLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    engine::setLogQuiet(true);
    const fs::path home = fs::temp_directory_path() / ("norrik-level-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    auto& files = engine::FileUtils::getInstance();
    files.setWritablePath(home.string() + "/");
    files.addSearchPath(NORRIK_BENCH_ASSET_DIR);
    auto& director = engine::Director::getInstance();
    director.setDesignResolutionSize(960, 640);
    director.setFrameSize(960, 640);
    setSessionDialogPresenter([](engine::Node*, const SessionDialog&) {});

    // The first round opened in a process pays for what later ones find ready (the atlas is
    // loaded at start-up, before any round, and the backgrounds are decoded beside it).
    auto millisecondsOf = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const double atlasMs = millisecondsOf([] {
        LevelSession::prefetchBackgrounds();
        ResourceMapEditor::loadLevelSpriteFrameCache();
    });
    // The player spends at least this long on the start screen and the round map.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double firstMs = millisecondsOf([] { openSession("Map5", LevelSession::kModeRounds); });
    director.reset();
    const double secondMs = millisecondsOf([] { openSession("Map4", LevelSession::kModeRounds); });
    director.reset();
    std::printf("atlas at start-up: %.2f ms; first round load: %.2f ms; the next, another round: %.2f ms\n", atlasMs,
                firstMs, secondMs);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
