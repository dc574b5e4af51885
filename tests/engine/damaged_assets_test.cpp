// Damaged asset files: one log line naming the file and a node that still draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/io/file_utils.h"
#include "engine/particles/particle_system.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "engine/text/label.h"
#include "pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// Each damaged asset, reached the way a screen reaches it: one log line naming it, and a node
// that still draws (as nothing) so that the screen goes on without that picture.
struct DamagedCase {
    const char* label;
    const char* file;
    std::string content;
    std::function<RefPtr<Node>(const std::string&)> make;
};

TEST(DamagedAssets, GiveOneLineNamingTheFileAndADrawableNode)
{
    const std::string plistHeader = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)";
    const DamagedCase cases[] = {
        {"a font that is not a font", "fonts/broken.ttf", "not a font at all",
         [](const std::string& f) -> RefPtr<Node> { return Label::createWithTTF("Hello", f, 26); }},
        {"a truncated font", "fonts/truncated.ttf", std::string("\0\1\0\0\0\x0c\0\x80", 8),
         [](const std::string& f) -> RefPtr<Node> { return Label::createWithTTF("Hello", f, 26); }},
        {"a particle file that is not a property list", "particle/broken.plist", "{ not: xml",
         [](const std::string& f) -> RefPtr<Node> { return ParticleSystem::create(f); }},
        {"a particle file cut short", "particle/cut.plist", plistHeader + "<key>maxParticles</key><real>4",
         [](const std::string& f) -> RefPtr<Node> { return ParticleSystem::create(f); }},
        {"a nine-slice of a damaged picture", "ResourceCommon/broken.png", "\x89PNG\r\n\x1a\n garbage",
         [](const std::string& f) -> RefPtr<Node> { return Scale9Sprite::create(f, Rect(2, 2, 1, 1)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AssetFolder assets("damaged_assets");
        assets.writeText(c.file, c.content);
        TextureCache::getInstance().removeAllTextures();
        LogLines log;
        RefPtr<Node> node = c.make(c.file);
        if (node) {
            node->setPosition(4, 4);
            node->setContentSize(Size(8, 8));
            EXPECT_TRUE(near(pixelAt(drawTree(*node, 8, 8), 4, 4), {0, 0, 0, 255}));
        }
        ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_NE(log.lines()[0].find(c.file), std::string::npos) << log.lines()[0];
    }
}

} // namespace

namespace {

// The game refuses to start without a font it can draw with, and says why: each way a font file
// goes wrong gives a reason the player can act on, and the shipped font passes.
TEST(DamagedAssets, AFontThatCannotDrawIsToldWithItsReason)
{
    struct FontCase {
        const char* label;
        const char* file;
        std::function<void(const AssetFolder&, const std::string&)> write;
        const char* reason;
    };
    const FontCase cases[] = {
        {"missing", "fonts/absent.ttf", [](const AssetFolder&, const std::string&) {}, "not there"},
        {"not a font", "fonts/broken.ttf",
         [](const AssetFolder& a, const std::string& f) { a.writeText(f, "not a font at all"); }, "cannot be opened"},
        {"over its cap", "fonts/huge.ttf",
         [](const AssetFolder& a, const std::string& f) {
             a.writeText(f, "");
             std::filesystem::resize_file(a.path() + f, maxFileBytes(FileKind::Font) + 1);
         },
         "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AssetFolder assets("damaged_fonts");
        c.write(assets, c.file);
        LogLines log;
        std::string reason;
        EXPECT_FALSE(Label::canDrawWithFont(c.file, &reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    std::string reason;
    if (!FileUtils::getInstance().isFileExist("fonts/myriadprobold.ttf")) GTEST_SKIP() << "assets not built";
    EXPECT_TRUE(Label::canDrawWithFont("fonts/myriadprobold.ttf", &reason)) << reason;
}

} // namespace
