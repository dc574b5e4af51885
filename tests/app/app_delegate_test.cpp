// The start-up: the life-cycle hooks, the root scene with the controller and the first screen, and
// a broken atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/log_lines.h"
#include "app/app_delegate.h"
#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "core/notification_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_silent_backend.h"
#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace {

// Counts the two life-cycle notifications and ignores other kinds. The test makes no call to
// register it, so it relies on the base class doing that on construction.
struct LifeCycleCounter : NotificationListener {
    int backgrounds = 0, foregrounds = 0;
    void performListener(const TNOTIFICATION& kind, engine::Ref*) override
    {
        if (kind == NOTIFY_ENTER_BACKGROUND) ++backgrounds;
        if (kind == NOTIFY_ENTER_FOREGROUND) ++foregrounds;
    }
};

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
    }
    void TearDown() override
    {
        GameController::setInstance(nullptr);
        engine::Director::getInstance().reset();
    }
};

TEST_F(AppDelegateTest, LifeCycleHooksAreIdempotent)
{
    AppDelegate app;
    app.goLogin();
    engine::Director::getInstance().step();
    // Created after the first screen is up, so notifications sent during start-up are not in the
    // counts.
    LifeCycleCounter counter;

    app.applicationWillEnterForeground();
    EXPECT_EQ(counter.foregrounds, 0) << "foreground without a background first does nothing";

    app.applicationDidEnterBackground();
    // The repeated call must send nothing: a second notification would make listeners handle the
    // same background twice.
    app.applicationDidEnterBackground();
    EXPECT_EQ(counter.backgrounds, 1);
    EXPECT_FALSE(engine::Director::getInstance().isAnimationRunning());

    app.applicationWillEnterForeground();
    // The first call used up the background state, so this one is again a foreground without a
    // background before it.
    app.applicationWillEnterForeground();
    EXPECT_EQ(counter.foregrounds, 1);
    EXPECT_TRUE(engine::Director::getInstance().isAnimationRunning());
}

TEST_F(AppDelegateTest, RootSceneHoldsTheControllerWithTheFirstScreen)
{
    AppDelegate app;
    app.goLogin();
    engine::Director::getInstance().step();
    GameController* controller = GameController::getInstance();
    ASSERT_NE(controller, nullptr);
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren()[0], controller);
    EXPECT_EQ(controller->getUINode()->getChildrenCount(), 1u);

    app.goLogin(); // a second root scene replaces the first
    engine::Director::getInstance().step();
    EXPECT_NE(engine::Director::getInstance().getRunningScene(), scene);
    EXPECT_NE(GameController::getInstance(), nullptr);
}

// The key bindings and the window's size live in the user defaults: a damaged file is kept aside
// (by the store) and the player is told where, instead of finding the keys reset without a word.
TEST_F(AppDelegateTest, UnreadableSettingsAreToldToThePlayer)
{
    namespace fs = std::filesystem;
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + "UserDefault.json";
    std::ofstream(path, std::ios::binary) << "{\"keys\": torn";
    test_support::LogLines log;
    AppDelegate app;
    app.goLogin();
    EXPECT_TRUE(
        log.containsPart("Your settings and keys could not be read. They were kept aside as " + path + ".unreadable"));
    fs::remove(path + ".unreadable");
}

namespace startup {

namespace fs = std::filesystem;

// One way to spoil the atlas. Each case sets either textureKey or damagedFile and leaves the other
// null, so the reason reported can have a single cause.
struct BrokenAtlasCase {
    const char* name;
    const char* textureKey;   // the setting's value, or null to keep the right key
    const char* damagedFile;  // an atlas file replaced with garbage, or null
    const char* reasonPart;   // what the player must be told
};

// The atlas is read again in every case: the texture cache would otherwise answer from memory.
class BrokenAtlasTest : public AppDelegateTest, public ::testing::WithParamInterface<BrokenAtlasCase> {
protected:
    void SetUp() override
    {
        AppDelegateTest::SetUp();
        auto& files = engine::FileUtils::getInstance();
        std::string folder = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test holds a slash, as in "Test/DamagedPage". Replacing it
        // gives one flat folder for each case, so cases do not find each other's damaged files.
        std::replace(folder.begin(), folder.end(), '/', '_');
        shadow_ = fs::path(files.getWritablePath()) / "broken-atlas" / folder;
        fs::create_directories(shadow_ / "spriteframecache");
        // The folder is searched ahead of the real assets, so a damaged copy hides the good file,
        // which itself stays untouched. Files without a copy here still come from the asset
        // folder.
        files.addSearchPath(shadow_.string(), true);
        forgetAtlas();
    }
    void TearDown() override
    {
        // Drops the overridden texture key, and the cached page goes with it, so later tests open
        // the atlas with the right key and from the good file.
        GameSettings::shared().reload();
        forgetAtlas();
        fs::remove_all(shadow_);
        AppDelegateTest::TearDown();
    }
    static void forgetAtlas() { engine::TextureCache::getInstance().removeTextureForKey(kAtlasPage); }

    static constexpr const char* kAtlasPage = "spriteframecache/rozuv_1.pvr.ccz";
    fs::path shadow_;
};

TEST_P(BrokenAtlasTest, TheGameSaysWhatIsWrongAndExitsWithAnError)
{
    const BrokenAtlasCase& c = GetParam();
    if (c.textureKey) GameSettings::shared().overrideForTests(setting::kTextureKey, c.textureKey);
    if (c.damagedFile) std::ofstream(shadow_ / c.damagedFile, std::ios::binary) << "NOT AN ATLAS AT ALL";

    test_support::LogLines log;
    AppDelegate app;
    engine::AppOptions options;
    options.headless = true;
    // Should the start wrongly succeed, the run still ends after two frames and the exit code
    // check fails, instead of the test hanging.
    options.frameLimit = 2;
    EXPECT_NE(app.run(options), 0);
    EXPECT_TRUE(log.containsPart("Norrik cannot start: The picture atlas cannot be read"));
    std::string said;
    // Gathered for the failure message alone, so that a wrong reason shows what was logged
    // instead.
    for (const auto& line : log.lines()) said += line + "\n";
    EXPECT_TRUE(log.containsPart(c.reasonPart)) << said;
    // The refusal has to come before the first frame, not after a screen has been drawn.
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), 0u) << "no start screen without buttons";
}

INSTANTIATE_TEST_SUITE_P(
    Startup, BrokenAtlasTest,
    ::testing::Values(BrokenAtlasCase{"WrongTextureKey", "0x1,0x2,0x3,0x4", nullptr, "wrong key or damaged texture data"},
                      BrokenAtlasCase{"DamagedPage", nullptr, "spriteframecache/rozuv_1.pvr.ccz",
                                      "spriteframecache/rozuv_1.pvr.ccz: cannot be decoded"},
                      BrokenAtlasCase{"DamagedFrameList", nullptr, "spriteframecache/rozuv_1.plist",
                                      "spriteframecache/rozuv_1.plist: not a property list"}),
    [](const ::testing::TestParamInfo<BrokenAtlasCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Without its font every text of the game, round numbers included, would be blank: the game
// stops and says so, as it does for the atlas.
TEST_F(AppDelegateTest, ADamagedFontStopsTheStartWithAMessage)
{
    auto& files = engine::FileUtils::getInstance();
    const fs::path shadow = fs::path(files.getWritablePath()) / "broken-font";
    fs::create_directories(shadow / "fonts");
    std::ofstream(shadow / "fonts/myriadprobold.ttf", std::ios::binary) << "NOT A FONT AT ALL";
    files.addSearchPath(shadow.string(), true);

    test_support::LogLines log;
    AppDelegate app;
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 2;
    EXPECT_NE(app.run(options), 0);
    EXPECT_TRUE(log.containsPart("Norrik cannot start: The game's font fonts/myriadprobold.ttf cannot be used"));
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), 0u) << "no start screen of blank labels";
    fs::remove_all(shadow);
}

} // namespace startup

} // namespace
