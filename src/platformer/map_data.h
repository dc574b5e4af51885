#pragma once
// One level map: the tile grid, the placed objects that are not live, and the level file they
// are read from and written to. Rows run bottom to top (y up); every per-cell vector is indexed
// x + y * countX.
#include <cstdint>
#include <string>
#include <vector>

#include "data/data.h"
#include "engine/scene/node.h"
#include "platformer/catalogue_entry.h"
#include "platformer/dormant_objects.h"
#include "platformer/tile_data.h"

class MapData : public engine::Node {
public:
    static constexpr int kFileVersion = 1;
    // Bounds for level files from outside: enough for any real level, small enough that a
    // hostile header cannot make us allocate much.
    static constexpr int kMaxCount = 4096;
    static constexpr int kMaxCells = 1 << 20;
    static constexpr int kMaxSizeTile = 1024;
    static constexpr const char* kQuickSaveName = "mapdata_quick";
    static constexpr const char* kTileTexture = "spriteframecache/rozuv_1.pvr.ccz";

    // An empty grid of countX x countY tiles of sizeTile points. False on sizes out of bounds.
    bool initWith(const int& countX, const int& countY, const int& sizeTile);

    // Reads a level file from the buffer's read position. False on an empty buffer, a wrong
    // version, or a file that is cut short or disagrees with itself.
    bool loadData2(base::Data* data);
    bool loadData2(base::Data* data, const ObjCatalogue& catalogue);
    void saveData2(base::Data* data) const;
    bool loadData(const std::string& fileName);
    void saveData(const std::string& fileName) const;
    bool quickLoadData() { return loadData(kQuickSaveName); }
    void quickSaveData() const { saveData(kQuickSaveName); }

    // True when the map holds a "start" object.
    // Spelling kept: the level session checks a loaded map through it.
    bool checkCanRuning();

    // The collision view: -1 outside the grid and for coins (6) and id 8.
    int8_t getTileIdData(int x, int y) const;
    // The stored id; -1 outside the grid.
    int8_t getTileIdDataTrue(int x, int y) const;
    void setTileIdData(int x, int y, int8_t id);

    void displayTiles(const engine::Vec2& origin, const engine::Size& size);
    void findTileObjInRect(const engine::Vec2& origin, const engine::Size& size, std::vector<TileObjPtr>& out) const;
    DormantObject* findTileObjByKey(const std::string& key) const;
    // Places a new object of that entry anchored at (x, y), honouring the entry's limit; null
    // when the limit is full or the cell is outside the grid.
    DormantObject* addTileObj(int x, int y, const CatalogueEntry& entry);
    // Takes the object out of its cell; the caller keeps its own reference.
    void removeTileObj(DormantObject* object);
    DormantObjects* getDormantObjects(int x, int y);
    const DormantObjects* getDormantObjects(int x, int y) const;

    void refreshBackAllTileObj();
    void refreshBackTileObjAt(int x, int y);

    const int& getSizeTile() const { return sizeTile_; }
    int getCountX() const { return countX_; }
    void setCountX(int x) { countX_ = x; }
    int getCountY() const { return countY_; }
    void setCountY(int y) { countY_ = y; }
    bool getDrawDebug() const { return drawDebug_; }
    void setDrawDebug(bool on) { drawDebug_ = on; }
    bool getIsOrderBack() const { return orderBack_; }
    void setIsOrderBack(bool on) { orderBack_ = on; }
    bool getIsPlaying() const { return playing_; }
    void setIsPlaying(bool on) { playing_ = on; }
    const std::string& getNameFile() const { return nameFile_; }
    void setNameFile(const std::string& name) { nameFile_ = name; }
    // The atlas folder of the world's ground frames, "" for the village's; set before loading.
    const std::string& getGroundFolder() const { return groundFolder_; }
    void setGroundFolder(const std::string& folder) { groundFolder_ = folder; }

    TileData& getTile(int x, int y) { return tiles_[cellIndex(x, y)]; }
    bool isInside(int x, int y) const { return x >= 0 && y >= 0 && x < countX_ && y < countY_; }

    struct TileRange {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    };
    // The clamped tile range under a rectangle in points.
    TileRange tileRangeFor(const engine::Vec2& origin, const engine::Size& size) const;
    const TileRange& getVisibleRange() const { return visible_; }

private:
    size_t cellIndex(int x, int y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * countX_; }
    bool readObjectRecord(base::Data& data, const ObjCatalogue& catalogue, int cellX, int cellY);
    void placeStretched(const DormantObject& read, CatalogueEntry entry, int cellX, int cellY);
    void lowerBacks(int x, int y, int w, int h);
    void showErrorDialog(const char* title, const char* text);

    std::vector<TileData> tiles_;
    std::vector<DormantObjects> cells_;
    int sizeTile_ = 0;
    int countX_ = 0;
    int countY_ = 0;
    bool drawDebug_ = true;
    std::string groundFolder_;
    bool orderBack_ = false;
    bool playing_ = false;
    std::string nameFile_;
    TileRange visible_;
    engine::Node* tileBatch_ = nullptr;
};
