// The settings fixed at build time and their overrides from settings.ini and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/game_settings.h"
#include "engine/io/file_utils.h"

namespace {

// A key is four comma-separated numbers, hex or decimal, with spaces allowed around each. A wrong
// count, an empty field or a non-number yields no key at all.
TEST(GameSettings, TextureKeyParsing)
{
    struct Case {
        const char* text;
        bool valid;
        uint32_t first, last;
    };
    // 0xffffffff is the largest value a uint32_t holds; 0x100000000 is one more and must be
    // refused, not wrapped to 0.
    const Case cases[] = {
        {"0x1,0x2,0x3,0x4", true, 1, 4},
        {" 10 , 20, 30 ,0xffffffff", true, 10, 0xffffffffu},
        {"0x1,0x2,0x3", false, 0, 0},
        {"0x1,0x2,0x3,0x4,0x5", false, 0, 0},
        {"0x1,,0x3,0x4", false, 0, 0},
        {"0x1,0x2,0x3,0x100000000", false, 0, 0},
        {"0x1,0x2,0x3,zz", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto key = GameSettings::parseTextureKey(c.text);
        ASSERT_EQ(key.has_value(), c.valid) << c.text;
        // Rejected texts give an empty optional, so there are no parts to read.
        if (!c.valid) continue;
        EXPECT_EQ(key->parts[0], c.first) << c.text;
        EXPECT_EQ(key->parts[3], c.last) << c.text;
    }
}

TEST(GameSettings, FileOverridesDefaultAndEnvironmentOverridesFile)
{
    auto& settings = GameSettings::shared();
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + "settings.ini";
    {
        std::ofstream out(path);
        out << "# local server\n game_server_host = 10.0.0.5 \nbroken line\ngame_server_port=4000\n";
    }
    settings.reload();
    EXPECT_EQ(settings.get(setting::kGameServerHost), "10.0.0.5");
    EXPECT_EQ(settings.getInt(setting::kGameServerPort), 4000);

    // No reload follows, so the lookup itself must consult the environment.
    setenv("NORRIK_GAME_SERVER_PORT", "5000", 1);
    EXPECT_EQ(settings.getInt(setting::kGameServerPort), 5000);
    unsetenv("NORRIK_GAME_SERVER_PORT");

    // The settings object is shared by the whole process, so the file is removed and reloaded to
    // bring back the built-in values.
    std::remove(path.c_str());
    settings.reload();
    EXPECT_EQ(settings.getInt(setting::kGameServerPort), 12145);
    EXPECT_TRUE(GameSettings::parseTextureKey(settings.get(setting::kTextureKey)).has_value());
}

} // namespace
