// The level map: the level file's layout, round trip and refusals, placing and finding objects, and
// tile pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "map_test_support.h"
#include "engine/io/file_utils.h"
#include "platformer/map_data.h"
#include "../support/log_lines.h"
#include "../support/tile_legend.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the buffer's bytes out so that two files can be compared with ==. Reading a buffer does
// not shorten this copy: the round-trip test calls it on data that loadData2 has already read to
// the end.
Bytes contentOf(const base::Data& data)
{
    Bytes bytes;
    data.getData(bytes);
    return bytes;
}

// Writes four bytes with the highest first, building the expected numbers without using the writer
// under test. 40 becomes 00 00 00 28 and -1 becomes FF FF FF FF.
void appendInt(Bytes& b, int v)
{
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
}

// A string is a two-byte length, high byte first, then its characters with no terminator: "ab"
// gives 00 02 61 62, and an empty string still takes two bytes. The length field holds at most
// 65535.
void appendString(Bytes& b, const std::string& s)
{
    b.push_back(static_cast<unsigned char>(s.size() >> 8));
    b.push_back(static_cast<unsigned char>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Makes a map with its grid set up directly and no play flags. Pixel values elsewhere in these
// tests, such as 240 for column 6, depend on the default tile size of 40.
engine::RefPtr<MapData> editorMap(int countX, int countY, int size = 40)
{
    auto map = engine::makeRef<MapData>();
    map->initWith(countX, countY, size);
    return map;
}

// The flags are set before any level is loaded, because loading in play mode also merges extents,
// works out back positions and builds pictures. No grid is set up here; it comes from the file.
engine::RefPtr<MapData> playMap()
{
    auto map = engine::makeRef<MapData>();
    map->setDrawDebug(false);
    map->setIsOrderBack(true);
    map->setIsPlaying(true);
    return map;
}

// The returned reference owns the buffer. Calls such as saved(*map).get() are fine inside a single
// expression, since the temporary lives until that expression ends; keep the reference in a
// variable for longer use.
engine::RefPtr<base::Data> saved(const MapData& map)
{
    auto data = engine::makeRef<base::Data>();
    map.saveData2(data.get());
    return data;
}

TEST(LevelFileLayout, EmptyThreeByTwoMapIsWrittenFieldByField)
{
    auto map = editorMap(3, 2);
    map->setNameFile("ab");
    map->setTileIdData(1, 0, 2);
    // Storing -1 explicitly must give the same bytes as never touching the tile, because -1 is
    // what an empty tile holds.
    map->setTileIdData(2, 1, -1);
    map->setTileIdData(0, 1, 6);

    Bytes expected;
    appendInt(expected, 1);
    appendString(expected, "ab");
    appendInt(expected, 40);
    appendInt(expected, 3);
    appendInt(expected, 2);
    appendInt(expected, 6);
    // Tiles go row by row from row 0, with x running fastest, so the index is y * 3 + x. Tile (1,
    // 0) is entry 1, tile (0, 1) is entry 3 and tile (2, 1) is entry 5.
    for (int id : {-1, 2, -1, 6, -1, -1}) appendInt(expected, id);
    // After the tiles comes the cell count, then an object count for each cell. An empty cell
    // still writes its zero, so cells need no stored coordinates.
    appendInt(expected, 6);
    for (int i = 0; i < 6; ++i) appendInt(expected, 0);
    EXPECT_EQ(contentOf(*saved(*map)), expected);
}

struct TagCase {
    const char* what;
    int left, right, bottom, top;
    const char* linkMap;
    const char* code;
    // Each higher tag keeps the parts of the lower ones: 0 has no more data, 32 adds four extents,
    // 33 adds the link name and its two tile numbers, and 34 adds the code text.
    int expectedTag;
    size_t expectedBytes; // the per-object part, tag included
};

TEST(LevelFileLayout, ObjectRecordTagFollowsWhatIsSet)
{
    // The sizes are spelled out part by part. "Map2" takes 2 + 4 = 6 bytes and its link tile 8.
    // With code but no link, the link part is still written: 2 bytes for the empty name and 8 for
    // the tile.
    const TagCase cases[] = {
        {"nothing set", 0, 0, 0, 0, "", "", 0, 4},
        {"extents only", 1, 0, 0, 2, "", "", 32, 4 + 16},
        {"link only", 0, 0, 0, 0, "Map2", "", 33, 4 + 16 + 6 + 8},
        {"code without link", 0, 0, 0, 0, "", "go", 34, 4 + 16 + 2 + 8 + 4},
        {"code and link", 0, 1, 0, 0, "M", "x", 34, 4 + 16 + 3 + 8 + 3},
    };
    for (const TagCase& c : cases) {
        DormantObject object{CatalogueEntry()};
        object.setExtends(c.left, c.right, c.bottom, c.top);
        object.setLinkMap(c.linkMap);
        // The link tile is set in every case, even where tag 0 or 32 is expected. This shows that
        // a link tile without a link name does not raise the tag.
        object.setLinkTile(7, 9);
        object.setCodeText(c.code);
        base::Data data;
        object.saveDataEx(&data);
        // The tag is read by position and must stay available, because loadDataEx reads the same
        // buffer from its start further down.
        EXPECT_EQ(data.readInt32(0), c.expectedTag) << c.what;
        EXPECT_EQ(static_cast<size_t>(data.getLenght()), c.expectedBytes) << c.what;

        DormantObject back{CatalogueEntry()};
        ASSERT_TRUE(back.loadDataEx(&data)) << c.what;
        EXPECT_EQ(back.getExtendLeft(), c.left) << c.what;
        EXPECT_EQ(back.getExtendTop(), c.top) << c.what;
        EXPECT_EQ(back.getLinkMap(), c.linkMap) << c.what;
        EXPECT_EQ(back.getCodeText(), c.code) << c.what;
        // getSize reaches zero when the reader has taken everything. Bytes left over here would be
        // read as the start of the next object in a real level.
        EXPECT_EQ(data.getSize(), 0) << c.what;
    }
}

TEST(LevelFileRoundTrip, EditorMapComesBackWithTilesObjectsAndLinks)
{
    auto catalogue = map_test::catalogue();
    auto map = editorMap(6, 4, 32);
    map->setNameFile("Main");
    map->setTileIdData(0, 0, 3);
    map->setTileIdData(5, 3, 5);
    map->setTileIdData(2, 1, 6);
    map->addTileObj(1, 1, *catalogue.find("start"));
    DormantObject* wide = map->addTileObj(2, 2, *catalogue.find("wide"));
    // The order is left, right, bottom, top, so this stretches the object one tile to the left and
    // one upwards. An editor map keeps extents as they are; a play map folds them into the size.
    wide->setExtends(1, 0, 0, 1);
    DormantObject* save = map->addTileObj(2, 2, *catalogue.find("save"));
    save->setLinkMap("Map1");
    save->setLinkTile(3, 4);
    save->setCodeText("{\"type\":\"x\"}");

    auto data = saved(*map);
    // Starting at 1 by 1 with the default tile size means that the 6, 4 and 32 checked below can
    // only have come from the file.
    auto back = editorMap(1, 1);
    ASSERT_TRUE(back->loadData2(data.get(), catalogue));
    EXPECT_EQ(data->getSize(), 0);
    EXPECT_EQ(back->getNameFile(), "Main");
    EXPECT_EQ(back->getSizeTile(), 32);
    EXPECT_EQ(back->getCountX(), 6);
    EXPECT_EQ(back->getCountY(), 4);
    EXPECT_EQ(back->getTileIdDataTrue(0, 0), 3);
    EXPECT_EQ(back->getTileIdDataTrue(5, 3), 5);
    EXPECT_EQ(back->getTileIdDataTrue(2, 1), 6);
    EXPECT_EQ(back->getTileIdDataTrue(4, 0), -1);
    // Two objects share this cell, and their order must survive: "wide" was added first and has to
    // come back at index 0.
    DormantObjects* cell = back->getDormantObjects(2, 2);
    ASSERT_EQ(cell->size(), 2u);
    EXPECT_EQ(cell->at(0)->getData().key, "wide");
    EXPECT_EQ(cell->at(0)->getExtendLeft(), 1);
    EXPECT_EQ(cell->at(0)->getExtendTop(), 1);
    EXPECT_EQ(cell->at(1)->getLinkMap(), "Map1");
    EXPECT_EQ(cell->at(1)->getLinkTileX(), 3);
    EXPECT_EQ(cell->at(1)->getCodeText(), "{\"type\":\"x\"}");
    // Saving the loaded map again must give identical bytes, which also covers fields that have no
    // check of their own above.
    EXPECT_EQ(contentOf(*saved(*back)), contentOf(*data));
}

TEST(LevelFileRoundTrip, UnknownKeyIsSkippedAndTheRestStillReads)
{
    auto catalogue = map_test::catalogue();
    auto map = editorMap(3, 1);
    CatalogueEntry ghost;
    ghost.key = "ghost";
    // The link makes this record longer than a bare tag. The loader has to read all of it before
    // dropping the object, or the "start" in the next cell would be read from the wrong place.
    map->addTileObj(0, 0, ghost)->setLinkMap("Elsewhere");
    map->addTileObj(1, 0, *catalogue.find("start"));
    auto back = editorMap(1, 1);
    ASSERT_TRUE(back->loadData2(saved(*map).get(), catalogue));
    EXPECT_EQ(back->getDormantObjects(0, 0)->size(), 0u);
    EXPECT_NE(back->findTileObjByKey("start"), nullptr);
}

TEST(LevelFileRoundTrip, FileInWritableDirectoryKeepsItsToken)
{
    auto map = editorMap(2, 2);
    map->setTileIdData(1, 1, 4);
    map->saveData("map_data_test_level");
    // A grid of 1 by 1 has no tile (1, 1), and a read outside the grid gives -1, so the 4 below
    // proves that the saved grid replaced this one.
    auto back = editorMap(1, 1);
    ASSERT_TRUE(back->loadData("map_data_test_level"));
    EXPECT_EQ(back->getTileIdDataTrue(1, 1), 4);
}

// --- untrusted files ------------------------------------------------------------------------

Bytes validFile()
{
    auto catalogue = map_test::catalogue();
    auto map = editorMap(3, 2);
    map->setNameFile("x");
    map->setTileIdData(0, 0, 2);
    map->addTileObj(0, 0, *catalogue.find("start"));
    // This object sits in the last cell, so the file ends inside its code text. No optional bytes
    // follow, and even a cut of one byte removes something the loader needs.
    DormantObject* save = map->addTileObj(2, 1, *catalogue.find("save"));
    save->setCodeText("code");
    return contentOf(*saved(*map));
}

TEST(LevelFileUntrusted, EveryCutOfAValidFileIsRefused)
{
    map_test::QuietLog quiet;
    auto catalogue = map_test::catalogue();
    Bytes whole = validFile();
    // The cuts run from zero bytes to one byte short of the full file, so they fall inside
    // numbers, strings and object records as well as between them.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        auto data = engine::makeRef<base::Data>(whole.data(), static_cast<int>(cut));
        auto map = editorMap(1, 1);
        EXPECT_FALSE(map->loadData2(data.get(), catalogue)) << "cut at " << cut;
    }
}

// The fields follow their order in the file. The name, two tile ids and the second cell's object
// count are fixed and filled in by the test.
struct BadHeader {
    const char* what;
    int version, sizeTile, countX, countY, tileCount, cellCount, firstObjectCount;
};

TEST(LevelFileUntrusted, HeadersThatDisagreeOrAskTooMuchAreRefused)
{
    map_test::QuietLog quiet;
    // Each row departs from the valid header 1, 40, 2, 1, 2, 2, 0. Some would pass a plain product
    // check: -2 * -1 is 2, 65536 * 65536 wraps to 0 in 32 bits, and 0x10000 * 0x10001 wraps to
    // 0x10000, which is the tile count given.
    const BadHeader cases[] = {
        {"version 2", 2, 40, 2, 1, 2, 2, 0},
        {"version 0", 0, 40, 2, 1, 2, 2, 0},
        {"tile count short", 1, 40, 2, 1, 1, 2, 0},
        {"tile count long", 1, 40, 2, 1, 3, 2, 0},
        {"cell count short", 1, 40, 2, 1, 2, 1, 0},
        {"negative width", 1, 40, -2, -1, 2, 2, 0},
        {"huge grid", 1, 40, 65536, 65536, 0, 0, 0},
        {"product overflows int", 1, 40, 0x10000, 0x10001, 0x10000, 0, 0},
        {"zero tile size", 1, 0, 2, 1, 2, 2, 0},
        {"absurd tile size", 1, 1 << 30, 2, 1, 2, 2, 0},
        {"absurd object count", 1, 40, 2, 1, 2, 2, 0x7fffffff},
        {"negative object count", 1, 40, 2, 1, 2, 2, -1},
    };
    for (const BadHeader& c : cases) {
        Bytes b;
        appendInt(b, c.version);
        appendString(b, "m");
        appendInt(b, c.sizeTile);
        appendInt(b, c.countX);
        appendInt(b, c.countY);
        appendInt(b, c.tileCount);
        // Two ids are written whatever tileCount claims, so a wrong count also shifts where the
        // loader would look for the cell count.
        for (int i = 0; i < 2; ++i) appendInt(b, -1);
        appendInt(b, c.cellCount);
        appendInt(b, c.firstObjectCount);
        appendInt(b, 0);
        auto data = engine::makeRef<base::Data>(b.data(), static_cast<int>(b.size()));
        auto map = editorMap(1, 1);
        EXPECT_FALSE(map->loadData2(data.get(), map_test::catalogue())) << c.what;
        // A refused header must not leave its large counts in the map. The map starts with one
        // tile, and two is the size of the valid grid these rows are based on.
        EXPECT_LE(map->getCountX() * map->getCountY(), 2) << c.what;
    }
}

TEST(LevelFileUntrusted, EmptyBufferIsRefused)
{
    map_test::QuietLog quiet;
    // The cut test already covers a length of zero with a real pointer; this covers a buffer that
    // was never given any bytes.
    base::Data empty;
    auto map = editorMap(1, 1);
    EXPECT_FALSE(map->loadData2(&empty, map_test::catalogue()));
}

// A level played with a broken object catalogue loses all its objects; the player must hear about
// the catalogue, not that the level lacks a start.
class BrokenCatalogueTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    void SetUp() override
    {
        auto& files = engine::FileUtils::getInstance();
        std::string folder = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test contains a slash, which would split into two folders.
        // Replacing it gives each case a single folder of its own, so one case does not find the
        // other's catalogue.
        std::replace(folder.begin(), folder.end(), '/', '_');
        shadow_ = std::filesystem::path(files.getWritablePath()) / "broken-catalogue" / folder;
        // The folder has to exist beforehand because std::ofstream creates files but not
        // directories.
        std::filesystem::create_directories(shadow_ / "mapeditor");
        files.addSearchPath(shadow_.string(), true);
    }
    void TearDown() override { std::filesystem::remove_all(shadow_); }
    std::filesystem::path shadow_;
};

TEST_P(BrokenCatalogueTest, LoadingALevelNamesTheCataloguesFault)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the level is loaded.
    std::ofstream(shadow_ / ObjCatalogue::kAssetName, std::ios::binary) << GetParam().first;
    // Capturing must begin before the load, since the expected message is logged during it.
    test_support::LogLines log;
    auto map = playMap();
    // No catalogue is passed, so the map has to load its own and finds the damaged one. The level
    // itself is well formed.
    EXPECT_FALSE(map->loadData2(saved(*editorMap(2, 2)).get()));
    EXPECT_TRUE(log.containsPart(std::string("RUN ERROR: The object catalogue ") + ObjCatalogue::kAssetName +
                                 " is damaged: " + GetParam().second));
    // The saved level really has no start, so this message would appear if loading carried on
    // after the catalogue failed.
    EXPECT_FALSE(log.containsPart("Need create 'start'"));
}

// One text stops in the middle of an object, the other is valid JSON of the wrong shape. The
// second string of each pair is the end of the message the player must see.
INSTANTIATE_TEST_SUITE_P(Catalogue, BrokenCatalogueTest,
                         ::testing::Values(std::make_pair("{\"start\": {\"w\": 40,", "line 1"),
                                           std::make_pair("[1, 2]", "its top level is not an object")),
                         [](const auto& caseInfo) { return caseInfo.index == 0 ? "CutShort" : "NotAnObject"; });

// --- play loading ---------------------------------------------------------------------------

struct StretchCase {
    const char* key;
    int cellX, cellY, left, right, bottom, top;
    // The expected anchor cell after loading, then the size in tiles and the picture offset in
    // pixels.
    int anchorX, anchorY, w, h, posX, posY;
};

TEST(PlayLoading, StretchedObjectsBecomeBiggerObjectsAtTheirNewAnchor)
{
    // A "bar" is 3 by 1 with offset (7, 3). At column 5 with one extra tile on each side, it is
    // anchored at 4, is 3 + 1 + 1 = 5 wide, and its x offset grows by one tile, 40. At column 0
    // there is no room on the left, so only the right side counts: width 4 and no shift.
    const StretchCase cases[] = {
        {"bar", 5, 2, 1, 1, 0, 0, 4, 2, 5, 1, 7 + 40, 3},
        {"bar", 0, 2, 1, 1, 0, 0, 0, 2, 4, 1, 7, 3},
        {"bar", 2, 3, 0, 0, 2, 1, 2, 1, 3, 4, 7, 3 + 80},
        // The far column is lowered to the last column when it would leave the grid.
        {"bar", 8, 0, 0, 5, 0, 0, 8, 0, 1, 1, 7, 3},
        // A nine-slice keeps its picture offset.
        {"panel", 5, 2, 2, 0, 0, 0, 3, 2, 5, 1, 7, 0},
    };
    for (const StretchCase& c : cases) {
        auto catalogue = map_test::catalogue();
        auto editor = editorMap(10, 6);
        editor->addTileObj(c.cellX, c.cellY, *catalogue.find(c.key))->setExtends(c.left, c.right, c.bottom, c.top);
        auto map = playMap();
        ASSERT_TRUE(map->loadData2(saved(*editor).get(), catalogue)) << c.key << " at " << c.cellX;
        DormantObject* object = map->findTileObjByKey(c.key);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getTileX(), c.anchorX) << c.key << " at " << c.cellX;
        EXPECT_EQ(object->getTileY(), c.anchorY) << c.key << " at " << c.cellX;
        EXPECT_EQ(map->getDormantObjects(c.anchorX, c.anchorY)->size(), 1u);
        EXPECT_EQ(object->getData().w, c.w) << c.key << " at " << c.cellX;
        EXPECT_EQ(object->getData().h, c.h) << c.key << " at " << c.cellX;
        EXPECT_EQ(object->getData().pos_x, c.posX) << c.key << " at " << c.cellX;
        EXPECT_EQ(object->getData().pos_y, c.posY) << c.key << " at " << c.cellX;
        // The extents are now part of w and h, so they must be cleared or they would count twice.
        EXPECT_FALSE(object->hasExtends());
    }
}

TEST(PlayLoading, CollisionViewHidesCoinsAndId8)
{
    auto editor = editorMap(4, 1);
    editor->setTileIdData(0, 0, 6);
    editor->setTileIdData(1, 0, 8);
    editor->setTileIdData(2, 0, 7);
    editor->setTileIdData(3, 0, 3);
    auto map = playMap();
    ASSERT_TRUE(map->loadData2(saved(*editor).get(), map_test::catalogue()));
    // getTileIdData gives the id used for collisions, while getTileIdDataTrue gives the stored
    // one. Ids 6 and 8 are hidden from the first, yet 7 between them is not, so the rule is not a
    // range.
    EXPECT_EQ(map->getTileIdData(0, 0), -1);
    EXPECT_EQ(map->getTileIdDataTrue(0, 0), 6);
    EXPECT_EQ(map->getTileIdData(1, 0), -1);
    EXPECT_EQ(map->getTileIdDataTrue(1, 0), 8);
    EXPECT_EQ(map->getTileIdData(2, 0), 7);
    EXPECT_EQ(map->getTileIdData(3, 0), 3);
    // Columns just outside either end of the grid read as empty instead of failing.
    EXPECT_EQ(map->getTileIdData(-1, 0), -1);
    EXPECT_EQ(map->getTileIdDataTrue(4, 0), -1);
}

TEST(MapRun, CheckCanRuningNeedsAStart)
{
    map_test::QuietLog quiet;
    auto map = editorMap(3, 3);
    EXPECT_FALSE(map->checkCanRuning());
    map->addTileObj(1, 1, *map_test::catalogue().find("start"));
    EXPECT_TRUE(map->checkCanRuning());
}

// --- placing and range queries ----------------------------------------------------------------

TEST(PlacingObjects, LimitOneReplacesAndLimitTwoRefusesTheThird)
{
    map_test::QuietLog quiet;
    auto catalogue = map_test::catalogue();
    auto map = editorMap(5, 5);
    map->addTileObj(0, 0, *catalogue.find("start"));
    // With a limit of one, the new object replaces the old: the earlier "start" leaves cell (0, 0)
    // and a search by key finds this one.
    DormantObject* second = map->addTileObj(3, 3, *catalogue.find("start"));
    EXPECT_EQ(map->findTileObjByKey("start"), second);
    EXPECT_EQ(map->getDormantObjects(0, 0)->size(), 0u);

    EXPECT_NE(map->addTileObj(0, 1, *catalogue.find("pair")), nullptr);
    EXPECT_NE(map->addTileObj(0, 2, *catalogue.find("pair")), nullptr);
    // With a limit of two, the third is refused with a null result and nothing is left in its
    // cell, so callers must check the returned pointer.
    EXPECT_EQ(map->addTileObj(0, 3, *catalogue.find("pair")), nullptr);
    EXPECT_EQ(map->getDormantObjects(0, 3)->size(), 0u);
    // Columns run from 0 to 4 here, so column 5 is refused as well.
    EXPECT_EQ(map->addTileObj(5, 0, *catalogue.find("tall")), nullptr);
}

// Lists the objects found, in the order the map returns them, as key and anchor column, such as
// "wide@4". The column is where the object is anchored, which may lie outside the rectangle.
std::vector<std::string> keysIn(const MapData& map, float x, float y, float w, float h)
{
    std::vector<TileObjPtr> found;
    map.findTileObjInRect(engine::Vec2(x, y), engine::Size(w, h), found);
    std::vector<std::string> keys;
    for (const TileObjPtr& o : found) keys.push_back(o->getData().key + "@" + std::to_string(o->getCellX()));
    return keys;
}

class RangeQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        map_ = editorMap(20, 6);
        // Back positions must be switched on before the objects are added, because adding an
        // object is what lowers them in the cells it covers.
        map_->setIsOrderBack(true);
        // A four-wide object anchored at column 4 covers columns 4 to 7.
        wide_ = map_->addTileObj(4, 1, *catalogue_.find("wide"));
        map_->addTileObj(6, 1, *catalogue_.find("save"));
        map_->addTileObj(12, 0, *catalogue_.find("tall"));
    }
    ObjCatalogue catalogue_ = map_test::catalogue();
    engine::RefPtr<MapData> map_;
    // A plain pointer to an object held by the map. A test that removes the object has to take its
    // own reference first.
    DormantObject* wide_ = nullptr;
};

TEST_F(RangeQuery, BackPositionsReachObjectsAnchoredLeftAndBelow)
{
    // Columns 6..7, row 1: the wide object is anchored two columns to the left.
    EXPECT_EQ(keysIn(*map_, 240, 40, 79, 39), (std::vector<std::string>{"wide@4", "save@6"}));
    // Row 2 of column 12 lies inside the tall object anchored at row 0.
    EXPECT_EQ(keysIn(*map_, 480, 80, 10, 10), (std::vector<std::string>{"tall@12"}));
    // Nothing reaches column 9.
    EXPECT_TRUE(keysIn(*map_, 360, 0, 10, 200).empty());
}

TEST_F(RangeQuery, WithoutBackPositionsOnlyTheRangeIsScanned)
{
    // The same query with back positions off: "wide" covers columns 6 and 7 but is anchored at 4,
    // so a scan of the range alone misses it.
    auto map = editorMap(20, 6);
    map->addTileObj(4, 1, *catalogue_.find("wide"));
    EXPECT_TRUE(keysIn(*map, 240, 40, 79, 39).empty());
}

TEST_F(RangeQuery, RemovingTheWideObjectRestoresTheBacksItLowered)
{
    // This reference keeps the object alive after the map lets go of it, since its data is needed
    // to add it again below.
    TileObjPtr keep = TileObjPtr::share(wide_);
    map_->removeTileObj(wide_);
    // A cell that no object reaches into has its own column as its back, so columns 5 to 7 must
    // return to 5, 6 and 7.
    for (int x = 5; x <= 7; ++x) EXPECT_EQ(map_->getDormantObjects(x, 1)->getBackX(), x) << x;
    EXPECT_EQ(keysIn(*map_, 240, 40, 79, 39), (std::vector<std::string>{"save@6"}));
    // Putting it back lowers them again.
    map_->addTileObj(4, 1, keep->getData());
    EXPECT_EQ(map_->getDormantObjects(7, 1)->getBackX(), 4);
}

TEST_F(RangeQuery, RefreshAfterLoadMatchesIncrementalBacks)
{
    auto back = playMap();
    ASSERT_TRUE(back->loadData2(saved(*map_).get(), catalogue_));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x) {
            // Back positions are not stored in the level file, so the loaded map has computed them
            // afresh. They must agree cell by cell with those built up while objects were added.
            EXPECT_EQ(back->getDormantObjects(x, y)->getBackX(), map_->getDormantObjects(x, y)->getBackX())
                << x << "," << y;
            EXPECT_EQ(back->getDormantObjects(x, y)->getBackY(), map_->getDormantObjects(x, y)->getBackY())
                << x << "," << y;
        }
}

TEST(TileRange, RectanglesAreFlooredAndClampedIntoTheGrid)
{
    auto map = editorMap(10, 5);
    // Both ends of the expected ranges are included. A rectangle from 0 to 40 reaches column 1,
    // because 40 / 40 is 1. One lying wholly to the left, from -500 to -400, is clamped to column
    // 0 and does not give an empty range.
    struct Case {
        float x, y, w, h;
        int x0, x1, y0, y1;
    } cases[] = {
        {0, 0, 40, 40, 0, 1, 0, 1},
        {39.9f, 0, 0.2f, 0, 0, 1, 0, 0},
        {-500, 0, 100, 10, 0, 0, 0, 0},
        {100, 100, 1000, 1000, 2, 9, 2, 4},
        {-1, -1, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MapData::TileRange r = map->tileRangeFor(engine::Vec2(c.x, c.y), engine::Size(c.w, c.h));
        EXPECT_EQ(r.x0, c.x0) << c.x;
        EXPECT_EQ(r.x1, c.x1) << c.x;
        EXPECT_EQ(r.y0, c.y0) << c.x;
        EXPECT_EQ(r.y1, c.y1) << c.x;
    }
}

// --- play pictures ---------------------------------------------------------------------------------

class PlayPictures : public ::testing::Test {
protected:
    // Four columns, three rows (top row first): a two-high ground column, a lone sticky wall
    // tile, a coin on the ground.
    void SetUp() override
    {
        auto editor = editorMap(4, 3);
        const char* rows[] = {"....", "#.S.", "#..c"};
        for (int r = 0; r < 3; ++r)
            for (int x = 0; x < 4; ++x) {
                // The picture lists the top row first but map row 0 is the bottom one, so r = 0
                // reads rows[2], "#..c", and puts the coin at (3, 0).
                editor->setTileIdData(x, r, tile_legend::tileIdOf(rows[2 - r][x]));
            }
        map_ = playMap();
        ASSERT_TRUE(map_->loadData2(saved(*editor).get(), map_test::catalogue()));
    }
    // Returns the height of each trim attached to a tile's picture, in child order. The tile must
    // have a picture, as the pointer is used unchecked.
    std::vector<float> trimHeights(int x, int y)
    {
        std::vector<float> ys;
        for (engine::Node* child : map_->getTile(x, y).getPicture()->getChildren()) ys.push_back(child->getPositionY());
        return ys;
    }
    engine::RefPtr<MapData> map_;
};

TEST_F(PlayPictures, GroundGetsSnowWhereTheSkyIsOpenAndAnUndersideWhereNothingIsBelow)
{
    EXPECT_EQ(trimHeights(0, 1), (std::vector<float>{42})) << "top trim at s + 2 only";
    EXPECT_EQ(trimHeights(0, 0), (std::vector<float>{16})) << "the row below the map counts as open";
    EXPECT_EQ(trimHeights(2, 1).size(), 4u) << "a lone sticky wall: top, underside, both side boards";
    EXPECT_EQ(map_->getTile(3, 0).getPicture()->getChildrenCount(), 0u) << "a coin has no trims";
    EXPECT_EQ(map_->getTile(1, 0).getPicture(), nullptr) << "empty tiles have no picture";
}

TEST_F(PlayPictures, DisplayTilesShowsOnlyTheTilesUnderTheRectangle)
{
    auto shown = [&](int x, int y) { return map_->getTile(x, y).getPicture()->isVisible(); };
    EXPECT_FALSE(shown(0, 0)) << "hidden until displayed";
    // The rectangle is left of the map, so its columns clamp to 0 and the ground column appears.
    // Tile (0, 2) in that column has no picture, so displaying must cope with empty tiles.
    map_->displayTiles(engine::Vec2(-500, 0), engine::Size(100, 200));
    EXPECT_TRUE(shown(0, 0));
    EXPECT_TRUE(shown(0, 1));
    EXPECT_FALSE(shown(2, 1));
    // From 80 to 160 pixels is columns 2 to 4, clamped to 3. What the previous call showed in
    // column 0 must be hidden again.
    map_->displayTiles(engine::Vec2(80, 0), engine::Size(80, 200));
    EXPECT_FALSE(shown(0, 0)) << "left behind, hidden again";
    EXPECT_TRUE(shown(2, 1));
    EXPECT_TRUE(shown(3, 0));
}

TEST_F(PlayPictures, CollectedCoinAndBrokenBrickLoseTheirTile)
{
    // Storing -1 during play drops the picture along with the id, so a collected coin vanishes
    // without another call.
    map_->setTileIdData(3, 0, -1);
    EXPECT_EQ(map_->getTileIdDataTrue(3, 0), -1);
    EXPECT_EQ(map_->getTile(3, 0).getPicture(), nullptr);
    // The change works the other way too: giving an id to an empty tile in a playing map builds
    // its picture at once.
    map_->setTileIdData(1, 2, 5);
    ASSERT_NE(map_->getTile(1, 2).getPicture(), nullptr);
    EXPECT_EQ(map_->getTileIdData(1, 2), 5);
    map_->setTileIdData(1, 2, -1);
    EXPECT_EQ(map_->getTileIdData(1, 2), -1);
}

} // namespace
