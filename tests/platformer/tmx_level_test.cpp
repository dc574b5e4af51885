// Compiling Tiled maps into level files and back, and the mistakes the compiler reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data.h"
#include "map_test_support.h"
#include "platformer/map_data.h"
#include "platformer/tmx_level.h"

#include <tinyxml2.h>
#include <set>

namespace {

namespace fs = std::filesystem;

// The map below gives this tileset the first gid 101, so id 0 becomes gid 101 for start and id 1
// becomes gid 102 for wide, which spans four cells.
const char* kObjectsTileset = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset name="objects" tilewidth="40" tileheight="40" tilecount="2" columns="0">
 <tile id="0" type="start"><image width="40" height="40" source="start.svg"/></tile>
 <tile id="1" type="wide"><image width="160" height="40" source="wide.svg"/></tile>
</tileset>
)";

// Four columns, three rows; Tiled lists the top row first.
std::string tmx(const std::string& objects, const std::string& csv = "0,0,0,0,\n0,0,7,0,\n3,3,4,6")
{
    // Both arguments are pasted in unchecked, which lets a test pass broken objects or a short
    // layer. In the CSV 0 is an empty cell and any other number is a gid, one more than the tile's
    // id because the tiles set starts at 1.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width="4" height="3" tilewidth="40" tileheight="40" infinite="0">
 <properties><property name="name" value="Tiny"/></properties>
 <tileset firstgid="1" name="tiles" tilewidth="40" tileheight="40" tilecount="9" columns="0"/>
 <tileset firstgid="101" source="objects.tsx"/>
 <layer id="1" name="tiles" width="4" height="3"><data encoding="csv">
)" + csv + R"(
</data></layer>
 <objectgroup id="2" name="objects">
)" + objects + R"(
 </objectgroup>
</map>
)";
}

// Each test works in a folder of its own, where compile writes the map beside the tileset it
// refers to and load reads the result back through MapData.
class TmxLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep test runs in parallel from writing over
        // or deleting each other's files.
        dir_ = fs::temp_directory_path() / ("tmx_level_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The map names objects.tsx by a relative source, so the file has to be in the same folder
        // before any compile.
        write("objects.tsx", kObjectsTileset);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the file is complete by the
        // time its path is returned.
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    bool compile(const std::string& text, std::vector<unsigned char>& content, std::string& error)
    {
        // Every call overwrites the same map.tmx, so a test may compile several maps one after
        // another.
        return tmx_level::compile(write("map.tmx", text), catalogue_, content, error);
    }
    engine::RefPtr<MapData> load(const std::vector<unsigned char>& content)
    {
        auto data = engine::makeRef<base::Data>(content.data(), static_cast<int>(content.size()));
        auto map = engine::makeRef<MapData>();
        EXPECT_TRUE(map->loadData2(data.get(), catalogue_));
        return map;
    }

    fs::path dir_;
    ObjCatalogue catalogue_ = map_test::catalogue();
};

TEST_F(TmxLevel, RowsAreFlippedAndObjectsLandInTheirCells)
{
    std::vector<unsigned char> content;
    std::string error;
    // A tile object stands on its y (the bottom of cell row 1 from the top is y = 80); a plain
    // rectangle hangs from its y.
    ASSERT_TRUE(compile(tmx(R"(<object id="1" gid="101" x="40" y="80" width="40" height="40"/>
  <object id="2" type="wide" x="0" y="80" width="160" height="40">
   <properties>
    <property name="extend_right" type="int" value="2"/>
    <property name="link_map" value="Map1"/>
    <property name="link_tile_x" type="int" value="5"/>
    <property name="link_tile_y" type="int" value="6"/>
    <property name="code">{"type": "log"}</property>
   </properties>
  </object>)"),
                        content, error))
        << error;
    auto map = load(content);
    EXPECT_EQ(map->getNameFile(), "Tiny");
    // The bottom CSV row 3,3,4,6 gives the ids 2, 2, 3 and 5, each gid less one. The 7 in the
    // middle row becomes 6 at column 2, row 1, and an empty cell reads as -1.
    EXPECT_EQ(map->getTileIdDataTrue(0, 0), 2) << "Tiled's bottom row is our row 0";
    EXPECT_EQ(map->getTileIdDataTrue(2, 0), 3);
    EXPECT_EQ(map->getTileIdDataTrue(3, 0), 5);
    EXPECT_EQ(map->getTileIdDataTrue(2, 1), 6);
    EXPECT_EQ(map->getTileIdDataTrue(0, 2), -1);
    // With three rows of 40, a bottom edge at y = 80 means row 1 from the top, which is also row 1
    // from the bottom; x = 40 gives column 1.
    ASSERT_EQ(map->getDormantObjects(1, 1)->size(), 1u);
    EXPECT_EQ(map->getDormantObjects(1, 1)->at(0)->getData().key, "start");
    // The rectangle's top edge at y = 80 puts it in row 2 from the top, so it lands in row 0. A
    // wide object is listed under its left cell.
    ASSERT_EQ(map->getDormantObjects(0, 0)->size(), 1u);
    const DormantObject* wide = map->getDormantObjects(0, 0)->at(0);
    EXPECT_EQ(wide->getExtendRight(), 2);
    EXPECT_EQ(wide->getLinkMap(), "Map1");
    EXPECT_EQ(wide->getLinkTileY(), 6);
    // Here the code is the element's text; the round trip test passes it as a value attribute, so
    // both forms are covered.
    EXPECT_EQ(wide->getCodeText(), "{\"type\": \"log\"}");
}

TEST_F(TmxLevel, DecompiledMapCompilesBackToTheSameBytes)
{
    std::vector<unsigned char> content;
    std::string error;
    // The quotes and angle brackets in the code have to survive being escaped again when the map
    // is written back out as XML.
    ASSERT_TRUE(compile(tmx(R"(<object id="1" type="start" x="120" y="40" width="40" height="40"/>
  <object id="2" gid="102" x="0" y="120" width="160" height="40">
   <properties><property name="extend_top" type="int" value="1"/><property name="code" value="a &quot;b&quot; &lt;c&gt;"/></properties>
  </object>)"),
                        content, error))
        << error;
    std::string text;
    ASSERT_TRUE(tmx_level::decompile(content, catalogue_, (dir_ / "objects.tsx").string(), {"tiles.tsx", "objects.tsx"},
                                     text, error))
        << error;
    write("tiles.tsx", R"(<?xml version="1.0"?><tileset name="tiles" tilewidth="40" tileheight="40" tilecount="9" columns="0"/>)");
    std::vector<unsigned char> again;
    ASSERT_TRUE(compile(text, again, error)) << error << "\n" << text;
    // The compiled bytes are compared, not the XML, because the same level can be written in
    // several ways: start was a rectangle in the source and wide a tile object.
    EXPECT_EQ(again, content);
}

// One faulty map with the full message it must produce; what only labels the case when an
// expectation fails.
struct BadMap {
    const char* what;
    std::string tmx;
    const char* expectedError;
};

TEST_F(TmxLevel, MistakesAreReportedWithWhatAndWhere)
{
    // Each map breaks one rule. Four columns of 40 end at x = 160, so an object there is one
    // column too far right, and a rectangle at y = -40 is one row too high. The tile messages
    // count columns and rows from 0, starting at the top.
    const BadMap cases[] = {
        {"unknown key", tmx(R"(<object id="4" type="dragon" x="0" y="40"/>)"), "object 4: unknown key 'dragon'"},
        {"right of the grid", tmx(R"(<object id="5" gid="101" x="160" y="40"/>)"), "object 5 'start' at (160, 40) lies off the 4 x 3 grid"},
        {"above the grid", tmx(R"(<object id="6" type="start" x="0" y="-40" width="40" height="40"/>)"), "object 6 'start' at (0, -40) lies off the 4 x 3 grid"},
        {"two starts", tmx(R"(<object id="1" type="start" x="0" y="0" width="40" height="40"/><object id="2" type="start" x="40" y="0" width="40" height="40"/>)"), "2 objects 'start' where the catalogue allows 1"},
        {"three of a pair", tmx(R"(<object id="1" type="pair" x="0" y="0" width="40" height="40"/><object id="2" type="pair" x="40" y="0" width="40" height="40"/><object id="3" type="pair" x="80" y="0" width="40" height="40"/>)"), "3 objects 'pair' where the catalogue allows 2"},
        {"short tile layer", tmx("", "0,0,0"), "the tile layer holds 3 tiles for a 4 x 3 map"},
        {"not a number", tmx("", "0,0,0,0,\n0,x,0,0,\n0,0,0,0"), "tile at column 1, row 1 from the top: 'x' is not a number"},
        {"id beyond a byte", tmx("", "0,0,0,0,\n0,0,0,0,\n0,0,0,500"), "tile at column 3, row 2 from the top: 500 is not a tile id"},
        {"bad extent", tmx(R"(<object id="7" type="wide" x="0" y="0" width="40" height="40"><properties><property name="extend_left" value="two"/></properties></object>)"), "object 7 'wide': property extend_left is not a whole number: 'two'"},
    };
    for (const BadMap& c : cases) {
        // Fresh variables for each case, so a message left from the one before cannot satisfy the
        // comparison.
        std::vector<unsigned char> content;
        std::string error;
        EXPECT_FALSE(compile(c.tmx, content, error)) << c.what;
        EXPECT_EQ(error, c.expectedError) << c.what;
    }
}

TEST(LevelToken, TokenIsCheckedOnTheWayBack)
{
    std::vector<unsigned char> content = {0, 0, 0, 1, 9, 8, 7};
    std::vector<unsigned char> file = tmx_level::withToken(content);
    ASSERT_EQ(file.size(), content.size() + 4);
    std::vector<unsigned char> back;
    EXPECT_TRUE(tmx_level::withoutToken(file, back));
    EXPECT_EQ(back, content);
    // A single flipped bit must be enough for the file to be refused.
    file[4] ^= 1;
    EXPECT_FALSE(tmx_level::withoutToken(file, back));
}

TEST(LevelTilesets, TheObjectsTilesetOffersEveryCatalogueKeyAndNothingElse)
{
    const fs::path tileset = fs::path(__FILE__).parent_path().parent_path().parent_path() / "levels/tilesets/objects.tsx";
    tinyxml2::XMLDocument doc;
    // This has to be an ASSERT, since the loop below follows the tileset element without checking
    // it.
    ASSERT_EQ(doc.LoadFile(tileset.string().c_str()), tinyxml2::XML_SUCCESS);
    std::set<std::string> offered;
    for (auto* tile = doc.FirstChildElement("tileset")->FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile"))
        offered.insert(tile->Attribute("type") ? tile->Attribute("type") : "");
    const ObjCatalogue catalogue = ObjCatalogue::load();
    std::set<std::string> keys;
    for (const auto& [key, entry] : catalogue.entries()) keys.insert(key);
    // Equality checks both directions: a key with no tile to place it fails, and so does a tile
    // whose type the catalogue does not know.
    EXPECT_EQ(offered, keys);
}

} // namespace
