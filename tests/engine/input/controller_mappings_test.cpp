// Pad mappings read from gamecontrollerdb.txt: good lines, a missing file and garbage.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "../../support/log_lines.h"
#include "../../support/test_folder.h"
#include "engine/input/controller_mappings.h"
#include "engine/io/file_utils.h"

namespace {

namespace fs = std::filesystem;

// Made-up pads, so that nothing SDL ships already knows them.
constexpr const char* kFirstPad = "03000000de2800000112000001000000";
constexpr const char* kSecondPad = "03000000de2800000212000001000000";
// Its line names Windows, so loading must leave this pad unknown.
constexpr const char* kOtherPlatformPad = "03000000de2800000312000001000000";

// Starts SDL's game controller part for each test and writes mapping files to a scratch folder.
// After loading, known asks SDL itself about a pad, so the tests do not rest on the reported
// counts alone.
class ControllerMappingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        // Quitting drops every mapping added, so the next test starts from SDL's own.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    std::string write(const std::string& text)
    {
        const fs::path path = dir_ / engine::kControllerMappingsFile;
        // Binary mode keeps CR LF and the junk bytes exactly as given, and the temporary stream
        // closes the file before it is loaded.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    static bool known(const char* guid)
    {
        // SDL gives null for a pad it does not know, and otherwise a string that the caller must
        // free. SDL_free accepts null, so one path serves both.
        char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
        const bool found = mapping != nullptr;
        SDL_free(mapping);
        return found;
    }
    // Builds one line in SDL's mapping format: GUID, name, bindings and the platform it is meant
    // for.
    static std::string line(const char* guid, const char* name, const char* platform)
    {
        return std::string(guid) + "," + name + ",a:b0,b:b1,back:b6,dpleft:h0.8,dpright:h0.2,leftx:a0,platform:" +
               platform + ",";
    }

    test_support::TestFolder dir_{"controller_mappings_test"};
};

TEST_F(ControllerMappingsTest, AGoodFileTeachesSdlItsPadsForThisPlatformOnly)
{
    // The comment, the blank line and the Windows pad count neither as added nor as refused, which
    // leaves 2 and 0. The expected counts presume that SDL runs on Linux.
    const std::string path = write("# Game pads of the community list\n\n" + line(kFirstPad, "First Pad", "Linux") +
                                   "\r\n" + line(kOtherPlatformPad, "Other Pad", "Windows") + "\n" +
                                   line(kSecondPad, "Second Pad", "Linux"));
    test_support::LogLines log;
    const engine::ControllerMappingsLoad load = engine::loadControllerMappings(path);
    EXPECT_TRUE(load.found);
    EXPECT_EQ(load.added, 2);
    EXPECT_EQ(load.refused, 0);
    EXPECT_TRUE(known(kFirstPad)) << "a line ending in CR LF still counts";
    EXPECT_TRUE(known(kSecondPad)) << "the last line needs no line break";
    EXPECT_FALSE(known(kOtherPlatformPad));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ControllerMappingsTest, AMissingFileIsNoFault)
{
    test_support::LogLines log;
    // The folder exists, but this test never calls write, so the file is absent.
    const engine::ControllerMappingsLoad load =
        engine::loadControllerMappings((dir_ / engine::kControllerMappingsFile).string());
    EXPECT_FALSE(load.found);
    EXPECT_EQ(load.added, 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ControllerMappingsTest, GarbageIsReportedInOneLineAndTheGoodLinesStillCount)
{
    const std::string path = write("this is not a mapping\n" + line(kFirstPad, "First Pad", "Linux") +
                                   "\n\x01\x02\xff binary junk\n");
    test_support::LogLines log;
    const engine::ControllerMappingsLoad load = engine::loadControllerMappings(path);
    EXPECT_TRUE(load.found);
    EXPECT_EQ(load.added, 1);
    EXPECT_EQ(load.refused, 2);
    EXPECT_EQ(load.firstRefusedLine, 1);
    EXPECT_TRUE(known(kFirstPad));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("gamecontrollerdb.txt"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("line 1"), std::string::npos) << log.lines()[0];
}

} // namespace
