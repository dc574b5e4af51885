// Pictures downloaded from an address: the default, the caches and shared fetches.
#include "ui/sprite_downloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/utilities.h"
#include "engine/io/file_utils.h"
#include "engine/render/texture_cache.h"
#include "engine/testing/http_client_fake.h"
#include "net/http_request.h"
#include "ui_controller_support.h"

namespace {

// Checks how a SpriteDownloader chooses between the default picture, the texture cache, a file in
// the writable folder and the network. The fixture installs a fake HTTP client, so a request stays
// open until the test answers it by its index with respond, and the sprite can be examined before
// and after. The memory and file copies are both found by the MD5 digest of the URL, and SetUp
// removes both for the two test URLs so that an old copy cannot stand in for a fetch. The answers
// use real picture bytes read by assetBytes, which gives an empty string when a file cannot be
// read.
std::string assetBytes(const std::string& name)
{
    auto bytes = engine::FileUtils::getInstance().getDataFromFile(name, engine::FileKind::Save);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class SpriteDownloaderTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        auto fake = std::make_unique<engine::HttpClientFake>();
        // The raw pointer has to be taken before the move gives the fake away. It is only
        // borrowed, so it must not be used once TearDown has installed another client.
        http = fake.get();
        engine::HttpClient::install(std::move(fake));
        HttpRequestManager::destroyForTests();
        pictureA = assetBytes("ResourceCommon/fb_login.png");
        pictureB = assetBytes("ResourceCommon/korvex_logo.png");
        // An empty picture would make later checks pass for nothing: fileBytes also gives an empty
        // string for a missing file, so comparing the two would succeed with no file written.
        ASSERT_FALSE(pictureA.empty());
        ASSERT_FALSE(pictureB.empty());
        for (const char* url : {kUrlA, kUrlB}) {
            engine::TextureCache::getInstance().removeTextureForKey(Utilities::md5(url));
            // Removing a file that does not exist is no error here, remove just returns false.
            std::filesystem::remove(cacheFile(url));
        }
    }
    void TearDown() override
    {
        // The manager goes while the fake client is still installed, the reverse of the order in
        // SetUp.
        HttpRequestManager::destroyForTests();
        engine::HttpClient::install(nullptr);
        ControllerTest::TearDown();
    }
    // Builds the path without asking the downloader, so the tests pin down the file name: the bare
    // digest, with no extension.
    static std::string cacheFile(const std::string& url)
    {
        return engine::FileUtils::getInstance().getWritablePath() + Utilities::md5(url);
    }
    static std::string fileBytes(const std::string& path)
    {
        // Binary mode keeps the bytes as they are on platforms that translate line ends. A file
        // that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    engine::RefPtr<SpriteDownloader> show(const std::string& url, bool force = false)
    {
        auto sprite = SpriteDownloader::create();
        // The size is set before initWithUrl because that call can already put up a picture: tests
        // check the texture and its scaled size right after show returns.
        sprite->displaySize = engine::Size(100, 100);
        sprite->initWithUrl(url, kDefault, force);
        scene->addChild(sprite);
        return sprite;
    }
    // Asks the cache for the default by its path, so a test can tell by pointer whether a sprite
    // still shows it. The pointer is used only for comparing.
    static engine::Texture2D* defaultTexture()
    {
        return engine::TextureCache::getInstance().addImage(kDefault).get();
    }

    static constexpr const char* kUrlA = "http://graph.example/1001/picture?width=100&height=100";
    static constexpr const char* kUrlB = "http://graph.example/1002/picture?width=100&height=100";
    static constexpr const char* kDefault = "ResourceCommon/avatar_defause.png";
    engine::HttpClientFake* http = nullptr;
    std::string pictureA, pictureB;
};

TEST_F(SpriteDownloaderTest, EmptyUrlShowsTheDefaultPictureAtTheDisplaySize)
{
    auto sprite = show("");
    EXPECT_TRUE(http->sentRequests().empty());
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture(), defaultTexture());
    // The picture is fitted by scale, so content size times scale must give 100; a picture 50 wide
    // would need a scale of 2.
    EXPECT_FLOAT_EQ(sprite->getContentSize().width * sprite->getScaleX(), 100);
    EXPECT_FLOAT_EQ(sprite->getContentSize().height * sprite->getScaleY(), 100);
}

TEST_F(SpriteDownloaderTest, FetchedPictureIsShownCachedAndWrittenUnderTheUrlsDigest)
{
    auto sprite = show(kUrlA);
    ASSERT_EQ(http->sentRequests().size(), 1u);
    EXPECT_EQ(http->sentRequests()[0]->getUrl(), kUrlA);
    EXPECT_EQ(http->sentRequests()[0]->getRequestType(), engine::HttpRequest::Type::GET);
    EXPECT_EQ(sprite->getTexture(), defaultTexture()) << "the default shows while fetching";
    EXPECT_EQ(sprite->getKey(), Utilities::md5(kUrlA));
    EXPECT_EQ(controller->getCountLoading(), 0) << "no busy indicator for a picture";

    // The first argument is the position in sentRequests, so 0 answers the first fetch of this
    // test.
    http->respond(0, 200, pictureA);
    auto cached = engine::TextureCache::getInstance().getTextureForKey(Utilities::md5(kUrlA));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(sprite->getTexture(), cached.get());
    // The visible rectangle must change along with the texture, or the new picture would be cut to
    // the size of the default one.
    EXPECT_EQ(sprite->getTextureRect().size, cached->getContentSize());
    EXPECT_FLOAT_EQ(sprite->getContentSize().width * sprite->getScaleX(), 100);
    EXPECT_EQ(fileBytes(cacheFile(kUrlA)), pictureA);

    auto second = show(kUrlA);
    EXPECT_EQ(http->sentRequests().size(), 1u) << "served from memory";
    EXPECT_EQ(second->getTexture(), cached.get());
}

TEST_F(SpriteDownloaderTest, TwoSpritesWaitingForOneUrlShareOneFetch)
{
    auto first = show(kUrlA);
    auto second = show(kUrlA);
    EXPECT_EQ(http->sentRequests().size(), 1u);
    http->respond(0, 200, pictureA);
    // This check comes first because two sprites that both still showed the default would also
    // pass the comparison below.
    EXPECT_NE(first->getTexture(), defaultTexture());
    EXPECT_EQ(first->getTexture(), second->getTexture());
}

TEST_F(SpriteDownloaderTest, FileCacheServesAfterARestartAndADamagedFileIsFetchedAgain)
{
    {
        auto sprite = show(kUrlA);
        // After this answer the picture is both in memory and on disk, which is where the rest of
        // the test starts from.
        http->respond(0, 200, pictureA);
    }
    engine::TextureCache::getInstance().removeTextureForKey(Utilities::md5(kUrlA)); // as after a restart
    auto fromFile = show(kUrlA);
    // Still one request although the memory copy is gone, so the picture can only have come from
    // the file.
    EXPECT_EQ(http->sentRequests().size(), 1u);
    EXPECT_NE(fromFile->getTexture(), defaultTexture());

    // The memory copy has to go again, since it would be used before the damaged file was ever
    // read.
    engine::TextureCache::getInstance().removeTextureForKey(Utilities::md5(kUrlA));
    // The temporary stream truncates the file and closes it at the end of this statement, so the
    // bad bytes are on disk before show looks for them.
    std::ofstream(cacheFile(kUrlA), std::ios::binary) << "not a picture";
    auto refetched = show(kUrlA);
    // The bad file counts as no copy at all: a second request goes out and the default shows while
    // it is open.
    EXPECT_EQ(http->sentRequests().size(), 2u);
    EXPECT_EQ(refetched->getTexture(), defaultTexture());
}

TEST_F(SpriteDownloaderTest, ForcedFetchShowsTheMemoryCopyWhenTheAnswerComes)
{
    {
        auto sprite = show(kUrlA);
        http->respond(0, 200, pictureA);
    }
    auto cached = engine::TextureCache::getInstance().getTextureForKey(Utilities::md5(kUrlA));
    auto forced = show(kUrlA, true);
    // With force set, a request goes out even though memory and disk both hold the picture.
    ASSERT_EQ(http->sentRequests().size(), 2u);
    EXPECT_EQ(forced->getTexture(), defaultTexture());
    // The answer carries the other picture on purpose. With pictureA again, nobody could tell
    // whether the sprite took the memory copy or the fetched bytes.
    http->respond(1, 200, pictureB);
    EXPECT_EQ(forced->getTexture(), cached.get());
    EXPECT_EQ(fileBytes(cacheFile(kUrlA)), pictureA) << "the fetched bytes are neither decoded nor written";
}

TEST_F(SpriteDownloaderTest, PointingAtAnotherUrlCachesTheFirstWithoutShowingIt)
{
    auto sprite = show(kUrlA);
    sprite->changeTextureUrl(kUrlB, kDefault, false);
    // The first request is not dropped when the sprite changes its URL, so both are open and are
    // answered one after the other.
    ASSERT_EQ(http->sentRequests().size(), 2u);
    http->respond(0, 200, pictureA);
    auto first = engine::TextureCache::getInstance().getTextureForKey(Utilities::md5(kUrlA));
    ASSERT_NE(first, nullptr);
    // The sprite waits for the second URL by now, so the late first answer fills the caches but
    // must not appear on it.
    EXPECT_EQ(sprite->getTexture(), defaultTexture());
    EXPECT_EQ(fileBytes(cacheFile(kUrlA)), pictureA);
    http->respond(1, 200, pictureB);
    EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance().getTextureForKey(Utilities::md5(kUrlB)).get());
}

TEST_F(SpriteDownloaderTest, AnAnswerThatIsNotAPictureInTheFormatLeavesTheDefault)
{
    const struct {
        const char* name;
        long code;
        ImageFormat format;
        bool bodyIsPicture;
    } table[] = {
        {"html error page", 404, ImageFormat::PNG, false},
        {"a PNG where a JPEG was declared", 200, ImageFormat::JPG, true},
    };
    size_t index = 0;
    for (const auto& row : table) {
        auto sprite = SpriteDownloader::create();
        // The format is declared before initWithUrl, as the second row depends on it: its body is
        // a sound PNG with code 200, refused only because JPG was declared.
        sprite->setFormat(row.format);
        sprite->initWithUrl(kUrlB, kDefault, true);
        scene->addChild(sprite);
        // Each row forces one new request, so row 0 answers request 0 and row 1 answers request 1.
        http->respond(index++, row.code, row.bodyIsPicture ? pictureB : "<html>not found</html>");
        EXPECT_EQ(sprite->getTexture(), defaultTexture()) << row.name;
        EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey(Utilities::md5(kUrlB)), nullptr) << row.name;
        EXPECT_FALSE(std::filesystem::exists(cacheFile(kUrlB))) << row.name;
    }
}

TEST_F(SpriteDownloaderTest, ImageExDecodesOnlyTheDeclaredFormat)
{
    const auto* png = reinterpret_cast<const uint8_t*>(pictureA.data());
    const struct {
        ImageFormat format;
        bool decodes;
    } table[] = {
        {ImageFormat::PNG, true},   {ImageFormat::JPG, false},  {ImageFormat::WEBP, false},
        {ImageFormat::PVR, false},  {ImageFormat::ETC, false},  {ImageFormat::UNKNOWN, false},
    };
    for (const auto& row : table) {
        // A fresh image for each row keeps an earlier successful decode from affecting the next
        // one.
        auto image = engine::makeRef<ImageEx>();
        EXPECT_EQ(image->initWithImageData(png, pictureA.size(), row.format), row.decodes) << int(row.format);
    }
    auto image = engine::makeRef<ImageEx>();
    // The pointer is valid and the format is right, so the length of 0 alone must make this fail.
    EXPECT_FALSE(image->initWithImageData(png, 0, ImageFormat::PNG));
}

} // namespace
