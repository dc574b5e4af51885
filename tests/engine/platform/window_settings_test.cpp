// The remembered window: the fullscreen choice and the windowed size across restarts, and
// fallbacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/case_name.h"
#include "../../support/test_folder.h"
#include "engine/io/file_utils.h"
#include "engine/platform/window_settings.h"

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;
using engine::WindowSettings;

// GoogleTest builds a new fixture for each test, so the folder object and the store path belong to
// one test at a time.
class WindowSettingsTest : public ::testing::Test {
protected:
    std::string storePath() const { return (dir_ / "UserDefault.json").string(); }

    test_support::TestFolder dir_{"window_settings_test"};
};

TEST_F(WindowSettingsTest, TheChoiceAndTheWindowedSizeComeBackAfterARestart)
{
    {
        // The inner scope destroys this store before the next one opens, so the values can only
        // come back through the file that flush() wrote.
        UserDefault store(storePath());
        WindowSettings{true, 1366, 700}.save(store);
        ASSERT_TRUE(store.flush());
    }
    UserDefault next(storePath());
    const WindowSettings loaded = WindowSettings::load(next, 960, 640);
    EXPECT_TRUE(loaded.fullscreen);
    EXPECT_EQ(loaded.width, 1366);
    EXPECT_EQ(loaded.height, 700);
}

TEST_F(WindowSettingsTest, NothingRememberedOpensAPlainWindowOfTheFallbackSize)
{
    UserDefault store(storePath());
    const WindowSettings loaded = WindowSettings::load(store, 960, 640);
    EXPECT_FALSE(loaded.fullscreen);
    EXPECT_EQ(loaded.width, 960);
    EXPECT_EQ(loaded.height, 640);
}

struct BadSize {
    const char* name;
    int width, height;
};

const BadSize kBadSizes[] = {
    {"zero", 0, 0},
    {"negative", -960, 640},
    {"too small to play", 300, 200},
    {"larger than any display", 960, 40000},
};

// The base fixture is already a Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class BadStoredSize : public WindowSettingsTest, public ::testing::WithParamInterface<BadSize> {};

TEST_P(BadStoredSize, FallsBackToTheDesignSizeAndKeepsTheFullscreenChoice)
{
    UserDefault store(storePath());
    // Fullscreen is saved as true because an empty store loads as false. Seeing true afterwards
    // shows that a rejected size does not reset the whole record.
    WindowSettings{true, GetParam().width, GetParam().height}.save(store);
    const WindowSettings loaded = WindowSettings::load(store, 960, 640);
    EXPECT_EQ(loaded.width, 960);
    EXPECT_EQ(loaded.height, 640);
    EXPECT_TRUE(loaded.fullscreen);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BadStoredSize, ::testing::ValuesIn(kBadSizes), CaseNamedByWords());

TEST_F(WindowSettingsTest, ASizeStoredAsTextIsNotASize)
{
    UserDefault store(storePath());
    // The text is not converted, although it reads as a number. The height of 720 is a proper
    // integer, yet 640 is expected, so one unusable side discards both and the window never mixes
    // a stored side with a fallback one.
    store.setStringForKey(WindowSettings::kWidthKey, "1280");
    store.setIntegerForKey(WindowSettings::kHeightKey, 720);
    const WindowSettings loaded = WindowSettings::load(store, 960, 640);
    EXPECT_EQ(loaded.width, 960);
    EXPECT_EQ(loaded.height, 640);
}

} // namespace
