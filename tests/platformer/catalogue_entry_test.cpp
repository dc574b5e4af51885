// The object catalogue: defaults, flags, refusals and agreement with the factory.
#include <gtest/gtest.h>

#include "platformer/catalogue_entry.h"
#include "platformer/objects/level_object_factory.h"

namespace {

// Feeds small JSON texts to ObjCatalogue::parse and reads the entries back through find, then
// loads the game's own catalogue and compares it with the level object factory. The parsing tests
// need no game data, while the last one depends on what ObjCatalogue::load delivers.
TEST(Catalogue, MissingKeysTakeTheirDefaults)
{
    auto catalogue = ObjCatalogue::parse(R"({"bare": {}})");
    ASSERT_TRUE(catalogue);
    const CatalogueEntry* bare = catalogue->find("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->key, "bare");
    EXPECT_EQ(bare->pic, "");
    EXPECT_EQ(bare->w, 0);
    // An absent limit or zOrder reads as -1, which keeps it apart from a written 0; the sizes and
    // isScale9 fall back to 0.
    EXPECT_EQ(bare->limit, -1);
    EXPECT_EQ(bare->zOrder, -1);
    EXPECT_EQ(bare->isScale9, 0);
    EXPECT_FALSE(bare->isSpriteFrame);
}

TEST(Catalogue, AFlagIsSetOnlyByTheInteger1)
{
    const struct {
        const char* value;
        bool set;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"true", false}, {"\"1\"", false}, {"1.0", false}};
    for (const auto& c : cases) {
        // The value is pasted in unquoted, so each row keeps its own JSON type: 1.0 is a real and
        // \"1\" a string, and neither counts as the integer 1.
        std::string json =
            std::string(R"({"k": {"isSetRect1": )") + c.value + R"(, "isSpriteFrame": )" + c.value + "}}";
        auto catalogue = ObjCatalogue::parse(json);
        ASSERT_TRUE(catalogue) << c.value;
        EXPECT_EQ(catalogue->find("k")->isSetRect1, c.set) << c.value;
        EXPECT_EQ(catalogue->find("k")->isSpriteFrame, c.set) << c.value;
    }
}

TEST(Catalogue, TextThatIsNotAnObjectIsRefused)
{
    for (const char* text : {"", "[1, 2]", "{\"a\": ", "42"}) EXPECT_FALSE(ObjCatalogue::parse(text)) << text;
    // A bad entry costs only itself: the parse still succeeds and its neighbour stays.
    auto catalogue = ObjCatalogue::parse(R"({"good": {"w": 2}, "bad": 7})");
    ASSERT_TRUE(catalogue);
    EXPECT_NE(catalogue->find("good"), nullptr);
    EXPECT_EQ(catalogue->find("bad"), nullptr) << "an entry that is not an object is left out";
}

TEST(Catalogue, TheGameCatalogueDescribesEveryKeyTheFactoryKnows)
{
    ObjCatalogue catalogue = ObjCatalogue::load();
    ASSERT_NE(catalogue.find("start"), nullptr);
    EXPECT_EQ(catalogue.find("start")->limit, 1);
    for (const auto& [key, entry] : catalogue.entries()) {
        EXPECT_GE(entry.w, 1) << key;
        EXPECT_GE(entry.h, 1) << key;
        EXPECT_FALSE(entry.pic.empty()) << key;
    }
    for (const char* key : {"save", "end", "image_pipe", "image_tree_1", "image_house_top_3"}) {
        EXPECT_TRUE(LevelObjectFactory::shared().hasKey(key)) << key;
        EXPECT_NE(catalogue.find(key), nullptr) << key;
    }
    // The two key sets are not equal: start has a catalogue entry, with a limit of 1, but the
    // factory does not know it.
    EXPECT_FALSE(LevelObjectFactory::shared().hasKey("start"));
}

} // namespace
