// The game as `cmake --install` lays it out: the menu entry and the software-centre description
// pass the freedesktop validators, every file lands where desktops look for it, the names that
// tie them together agree, and the installed executable starts from a folder that is not the
// build's and draws the same start screen as the build tree's.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

#include "child_process.h"
#include "install_test_support.h"

namespace {

using namespace install_test;

const fs::path kBuildDir = NORRIK_BUILD_DIR;
const std::string kAppId = NORRIK_APP_ID;

// The lines of a validator's report that name a problem ("E: …", "W: …" and the like).
std::vector<std::string> problemLines(const std::string& report, const std::regex& problem)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, problem)) lines.push_back(line);
    return lines;
}

TEST(MenuEntryAndDescription, TheMenuEntryPassesDesktopFileValidate)
{
    // The validator prints nothing for a clean file; hints and warnings count as faults here,
    // since desktops act on them differently.
    const auto run = runChild({DESKTOP_FILE_VALIDATE, NORRIK_DESKTOP_FILE}, kBuildDir.string(),
                              currentEnvironment({}, {}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST(MenuEntryAndDescription, TheDescriptionPassesAppstreamValidation)
{
    const auto run = runChild({APPSTREAMCLI, "validate", "--no-net", "--pedantic", NORRIK_METAINFO_FILE},
                              kBuildDir.string(), currentEnvironment({}, {}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(problemLines(run.output, std::regex("^[EWI]: ")), std::vector<std::string>{}) << run.output;
}

// One install of the game component into a scratch prefix for the whole suite.
class InstalledGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = std::make_unique<ScratchFolder>();
        prefix_ = scratch_->path() / "prefix";
        install_ = runChild({NORRIK_CMAKE_COMMAND, "--install", kBuildDir.string(), "--prefix", prefix_.string(),
                             "--component", "game"},
                            scratch_->path().string(), currentEnvironment({}, {}));
    }
    static void TearDownTestSuite() { scratch_.reset(); }

    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }

    static std::string installed(const std::string& relative) { return readWholeFile(prefix_ / relative); }

    static std::unique_ptr<ScratchFolder> scratch_;
    static fs::path prefix_;
    static ChildResult install_;
};

std::unique_ptr<ScratchFolder> InstalledGame::scratch_;
fs::path InstalledGame::prefix_;
ChildResult InstalledGame::install_;

const fs::path kBin = NORRIK_INSTALL_BINDIR;
const fs::path kData = NORRIK_INSTALL_DATADIR;
const fs::path kAssets = NORRIK_INSTALL_ASSET_DIR;

TEST_F(InstalledGame, EveryFileIsWhereDesktopsLookForIt)
{
    const fs::path expected[] = {
        kBin / "norrik",
        kData / "applications" / (kAppId + ".desktop"),
        kData / "metainfo" / (kAppId + ".metainfo.xml"),
        kData / "icons/hicolor/48x48/apps" / (kAppId + ".png"),
        kData / "icons/hicolor/128x128/apps" / (kAppId + ".png"),
        kData / "icons/hicolor/256x256/apps" / (kAppId + ".png"),
        kData / "icons/hicolor/scalable/apps" / (kAppId + ".svg"),
        kAssets / "spriteframecache/rozuv_1.plist",
        kAssets / "spriteframecache/rozuv_1.pvr.ccz",
        kAssets / "map/Main",
        kAssets / "fonts/myriadprobold.ttf",
        kAssets / "fonts/LICENSE",
    };
    for (const auto& relative : expected)
        EXPECT_TRUE(fs::is_regular_file(prefix_ / relative)) << relative << " is not installed";
    EXPECT_EQ(fs::status(prefix_ / kBin / "norrik").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST_F(InstalledGame, CarriesNeitherTheServerNorTheBuildsOwnFiles)
{
    EXPECT_FALSE(fs::exists(prefix_ / kBin / "norrik-server")) << "the server is a component of its own";
    // The asset folder doubles as a CMake build folder in the build tree.
    for (const auto& entry : fs::recursive_directory_iterator(prefix_ / kAssets)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name, "CMakeFiles") << entry.path();
        EXPECT_FALSE(name.ends_with(".cmake")) << entry.path();
    }
}

class InstalledIcon : public InstalledGame, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(InstalledIcon, IsAPictureOfTheSizeItsFolderNames)
{
    const uint32_t size = GetParam();
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto dimensions = pngSize(prefix_ / kData / "icons/hicolor" / folder / "apps" / (kAppId + ".png"));
    ASSERT_TRUE(dimensions) << "no PNG in " << folder;
    EXPECT_EQ(*dimensions, std::make_pair(size, size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIcon, ::testing::Values(48u, 128u, 256u),
                         [](const auto& info) { return "Size" + std::to_string(info.param); });

// The value of a key in the desktop entry's main group.
std::string desktopEntryValue(const std::string& entry, const std::string& key)
{
    std::smatch match;
    const std::regex line("(^|\n)" + key + "=([^\n]*)");
    return std::regex_search(entry, match, line) ? match[2].str() : std::string();
}

TEST_F(InstalledGame, TheMenuEntryStartsTheInstalledExecutableAndShowsTheInstalledIcon)
{
    const std::string entry = installed((kData / "applications" / (kAppId + ".desktop")).string());
    // A bare command is looked up on the PATH, where the prefix's bin folder is.
    const std::string exec = desktopEntryValue(entry, "Exec");
    ASSERT_FALSE(exec.empty());
    EXPECT_EQ(exec.find('/'), std::string::npos) << exec;
    EXPECT_TRUE(fs::is_regular_file(prefix_ / kBin / exec.substr(0, exec.find(' ')))) << exec;
    // An icon is found by its theme name, which is the icons' file name.
    const std::string icon = desktopEntryValue(entry, "Icon");
    EXPECT_TRUE(fs::is_regular_file(prefix_ / kData / "icons/hicolor/scalable/apps" / (icon + ".svg"))) << icon;
    // The window's class ties the running game to its entry on the desktop's task bar.
    EXPECT_EQ(desktopEntryValue(entry, "StartupWMClass"), "norrik");
}

TEST_F(InstalledGame, TheDescriptionNamesTheEntryTheIdAndThisVersion)
{
    const std::string metainfo = installed((kData / "metainfo" / (kAppId + ".metainfo.xml")).string());
    EXPECT_NE(metainfo.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(metainfo.find("<release version=\"" NORRIK_VERSION "\""), std::string::npos)
        << "the newest release must be the version being installed";
    EXPECT_NE(metainfo.find("<binary>norrik</binary>"), std::string::npos);
}

TEST_F(InstalledGame, StartsHeadlessFromAnotherFolderAndDrawsWhatTheBuildTreeDraws)
{
    const auto installedRun = runHeadless(prefix_ / kBin / "norrik", scratch_->path(), "installed");
    ASSERT_EQ(installedRun.result.status, 0) << installedRun.result.output;
    ASSERT_EQ(pngSize(installedRun.screenshot), std::make_pair(960u, 640u)) << installedRun.result.output;
    const auto buildRun = runHeadless(NORRIK_BUILD_GAME, scratch_->path(), "build-tree");
    ASSERT_EQ(buildRun.result.status, 0) << buildRun.result.output;
    // The same pixels mean the installed game found every picture, font and level the build
    // tree's did, rather than only enough to start.
    EXPECT_TRUE(readWholeFile(installedRun.screenshot) == readWholeFile(buildRun.screenshot))
        << "the installed game's start screen differs from the build tree's";
}

}  // namespace
