// The build's check of the game's layers: the tree as it is passes, and an include from a lower
// layer to a higher one, or a folder in no layer, is refused with the file named.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Three steps up from this file, through tests/layers and tests, to the folder that holds src.
// Moving this file to another depth breaks the path.
const fs::path kSourceDir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "src";

// The status stays -1 when the command could not be started. Otherwise it is what pclose returns,
// a wait status and not the plain exit code, so it is only compared with zero.
struct CheckRun {
    int status = -1;
    std::string output;
};

// Runs the layer script over sourceDir. The script itself comes from the real source tree, even
// when a scratch tree is checked. SOURCE_DIR has to be defined before -P for the script to see it,
// and 2>&1 is needed because the pipe carries standard output alone while CMake reports errors on
// standard error.
CheckRun runCheck(const fs::path& sourceDir)
{
    const std::string command = std::string("\"") + NORRIK_CMAKE_COMMAND + "\" -DSOURCE_DIR=\"" + sourceDir.string() +
                                "\" -P \"" + (kSourceDir / "check_layers.cmake").string() + "\" 2>&1";
    CheckRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> chunk{};
    while (size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) run.output.append(chunk.data(), got);
    run.status = pclose(pipe);
    return run;
}

// Gives each test a small source tree to fill. The process id and the test's name in the path keep
// tests that run at the same time apart.
class LayerCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        tree_ = fs::temp_directory_path() / ("norrik-layers-" + std::to_string(getpid()) + "-" + test);
        // Clears what an interrupted run with the same id may have left; the folder itself appears
        // with the first write.
        fs::remove_all(tree_);
    }
    void TearDown() override { fs::remove_all(tree_); }

    void write(const std::string& path, const std::string& text)
    {
        fs::create_directories((tree_ / path).parent_path());
        std::ofstream(tree_ / path) << text;
    }

    fs::path tree_;
};

TEST_F(LayerCheck, TheGameAsItIsPasses)
{
    CheckRun run = runCheck(kSourceDir);
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(LayerCheck, IncludesOfTheSameLayerAndOfLowerOnesPass)
{
    // None of the included headers is written, so the check has to judge by the folder in the
    // include's path.
    write("menus/board.cpp", "#include \"menus/board.h\"\n#include \"platformer/map.h\"\n#include \"data/data.h\"\n");
    write("net/socket.cpp", "#include \"net/frame_codec.h\"\n#include \"core/utilities.h\"\n#include \"engine/log.h\"\n");
    CheckRun run = runCheck(tree_);
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(LayerCheck, AnIncludeOfAHigherLayerIsRefusedNamingTheFile)
{
    write("ui/button.cpp", "#include \"ui/button.h\"\n#include \"controller/game_controller.h\"\n");
    write("core/sound.cpp", "#include \"core/sound.h\"\n");
    CheckRun run = runCheck(tree_);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("ui/button.cpp (ui) includes controller/game_controller.h (controller)"),
              std::string::npos)
        << run.output;
    // The file with a proper include must not be named beside the faulty one.
    EXPECT_EQ(run.output.find("core/sound.cpp"), std::string::npos) << run.output;
}

TEST_F(LayerCheck, TheWireCodeMayNotLeanOnTheRestOfItsFolders)
{
    // Both headers lie in data/, yet dictionary counts as wire code and file_store as data, so the
    // layer here is decided by file and not by folder.
    write("data/dictionary.cpp", "#include \"data/dictionary.h\"\n#include \"data/file_store.h\"\n");
    CheckRun run = runCheck(tree_);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("data/dictionary.cpp (wire) includes data/file_store.h (data)"), std::string::npos)
        << run.output;
}

TEST_F(LayerCheck, AnIncludeThatClimbsOutOfItsFolderIsRefused)
{
    // The target is in a higher layer too, so the message is what shows that the climb itself was
    // noticed.
    write("ui/button.cpp", "#include \"ui/button.h\"\n#include \"../controller/game_controller.h\"\n");
    CheckRun run = runCheck(tree_);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("ui/button.cpp: #include \"../controller/game_controller.h\" climbs out of its folder"),
              std::string::npos)
        << run.output;
}

TEST_F(LayerCheck, AFolderInNoLayerIsRefused)
{
    // The include is a permitted one, which leaves the folder as the only reason to refuse.
    write("editor/editor.cpp", "#include \"data/data.h\"\n");
    CheckRun run = runCheck(tree_);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("editor/editor.cpp: its folder is in no layer"), std::string::npos) << run.output;
}

// The compiler itself keeps the layers apart: with the include roots a layer is built with, every
// header of its own layer and of those below is found, and no header of a layer above.
TEST(LayerIncludeRoots, ALayerFindsNoHeaderOfTheLayersAboveIt)
{
    // Lowest layer first. The position decides what a layer may see: itself and everything before
    // it.
    const std::vector<std::string> layers = {"wire", "data", "core", "net", "ui", "services",
                                             "controller", "platformer", "menus", "app"};
    // These lie in data/ and net/ but belong to the wire layer. Taking one as the mark of data or
    // net would make that layer seem visible from wire.
    const std::set<std::string> wireHeaders = {"data/data.h", "data/decimal_text.h", "data/dictionary.h",
                                               "data/protected_value.h", "data/token.h", "net/frame_codec.h",
                                               "net/message.h", "net/socket_commands.h"};
    // A header that only this layer has: the first of its folder, leaving out the wire code's.
    auto headerOf = [&](const std::string& layer) {
        if (layer == "wire") return std::string("data/data.h");
        std::vector<std::string> headers;
        for (const auto& entry : fs::directory_iterator(kSourceDir / layer))
            if (entry.path().extension() == ".h") headers.push_back(layer + "/" + entry.path().filename().string());
        // A directory is listed in no fixed order; sorting makes the choice the same on every
        // machine.
        std::sort(headers.begin(), headers.end());
        for (const std::string& header : headers)
            if (!wireHeaders.count(header)) return header;
        return std::string();
    };
    // Kept outside src, because a quoted include is also looked up in the folder of the file that
    // asks.
    const fs::path probe = fs::temp_directory_path() / ("norrik-layer-roots-" + std::to_string(getpid()) + ".cpp");
    for (size_t own = 0; own < layers.size(); ++own) {
        SCOPED_TRACE(layers[own]);
        std::string text, flags;
        for (size_t other = 0; other < layers.size(); ++other) {
            const std::string header = headerOf(layers[other]);
            ASSERT_FALSE(header.empty()) << layers[other];
            // For own = data, the wire and data headers get "#if !__has_include" and fail when
            // missing, while core and all later ones get "#if __has_include" and fail when found.
            text += std::string("#if ") + (other <= own ? "!" : "") + "__has_include(\"" + header + "\")\n#error " +
                    header + (other <= own ? " is not found\n" : " is found\n") + "#endif\n";
            // Only the layer itself and those below it contribute an include root, so wire is
            // tried with a single one.
            if (other <= own) flags += " -I\"" + std::string(NORRIK_LAYER_INCLUDE_ROOTS) + "/" + layers[other] + "\"";
        }
        std::ofstream(probe) << text;
        CheckRun run;
        // Preprocessing is enough, since __has_include and #error are settled there and nothing
        // needs to compile.
        const std::string command = std::string("\"") + NORRIK_CXX_COMPILER + "\" -std=c++20 -E" + flags + " \"" +
                                    probe.string() + "\" -o /dev/null 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 512> chunk{};
        while (size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) run.output.append(chunk.data(), got);
        run.status = pclose(pipe);
        EXPECT_EQ(run.status, 0) << run.output;
    }
    fs::remove(probe);
}

} // namespace
