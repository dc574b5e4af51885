// Pictures decoded ahead of time: the same pixels, the same failures, and no overwriting.
#include <gtest/gtest.h>

#include "engine/render/texture_cache.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// Pictures decoded ahead on other threads reach the cache as if decoded when asked for.
class TexturePrefetch : public ::testing::Test {
protected:
    void SetUp() override { TextureCache::getInstance().removeAllTextures(); }
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }

    AssetFolder assets_{"texture_prefetch"};
};

RgbaImage patterned(int width, int height)
{
    RgbaImage image = solidImage(width, height, {10, 20, 30, 255});
    paint(image, 1, 2, 3, 4, {200, 100, 50, 128});
    paint(image, width - 2, height - 1, 2, 1, {0, 0, 0, 0});
    return image;
}

TEST_F(TexturePrefetch, PrefetchedPicturesHaveTheSamePixelsAsOnesDecodedWhenAskedFor)
{
    const RgbaImage first = patterned(37, 21), second = patterned(5, 9);
    assets_.writePng("back/first.png", first);
    assets_.writePng("back/second.png", second);
    auto& cache = TextureCache::getInstance();
    const RgbaImage plainFirst = cache.addImage("back/first.png")->getPixels();
    cache.removeAllTextures();

    cache.prefetch({"back/first.png", "back/second.png", "back/first.png"});
    EXPECT_EQ(cache.getTextureForKey("back/first.png"), nullptr) << "a prefetch is not yet a texture";
    LogLines log;
    auto texture = cache.addImage("back/first.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixels().rgba, plainFirst.rgba);
    EXPECT_EQ(texture->getPixels().rgba, first.rgba);
    EXPECT_EQ(cache.addImage(assets_.path() + "back/first.png"), texture) << "the name and the path share it";
    ASSERT_NE(cache.addImage("back/second.png"), nullptr);
    EXPECT_EQ(cache.addImage("back/second.png")->getPixels().rgba, second.rgba);
    EXPECT_TRUE(log.lines().empty());
}

// A prefetch never speaks for a picture: what cannot be had is said once, by the load that asks.
TEST_F(TexturePrefetch, DamagedOrMissingPicturesAreReportedByTheLoadThatAsks)
{
    assets_.writeBytes("back/broken.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3});
    auto& cache = TextureCache::getInstance();
    LogLines log;
    cache.prefetch({"back/broken.png", "back/missing.png"});
    EXPECT_TRUE(log.lines().empty());
    for (const char* name : {"back/broken.png", "back/missing.png"}) {
        SCOPED_TRACE(name);
        const size_t before = log.lines().size();
        std::string error;
        EXPECT_EQ(cache.addImage(name, &error), nullptr);
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(log.lines().size(), before + 1);
        EXPECT_NE(log.lines().back().find(name), std::string::npos) << log.lines().back();
    }
}

// What is put in the cache by hand, or taken out, wins over a prefetch still under way.
TEST_F(TexturePrefetch, APictureAddedOrRemovedMeanwhileIsNotOverwrittenByThePrefetch)
{
    assets_.writePng("back/first.png", patterned(8, 8));
    auto& cache = TextureCache::getInstance();
    const std::string path = assets_.path() + "back/first.png";
    cache.prefetch({path});
    const RgbaImage made = solidImage(2, 2, {1, 2, 3, 255});
    cache.addImage(made, path);
    EXPECT_EQ(cache.addImage(path)->getPixels().rgba, made.rgba);

    cache.removeAllTextures();
    cache.prefetch({path});
    cache.removeTextureForKey(path);
    assets_.writePng("back/first.png", made);
    EXPECT_EQ(cache.addImage(path)->getPixels().rgba, made.rgba) << "decoded again from the file as it is now";
}

} // namespace
