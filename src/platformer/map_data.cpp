/*
 * Builds a level grid from a file or from bare sizes, answers queries about its tiles and objects,
 * and writes it back in the same layout. loadData2 sizes the grid through initWith, then fills in
 * the tiles and after them the objects, cell by cell. An object is stored only in its anchor cell;
 * other cells it covers know of it through their back values, the lowest anchor column and row
 * reaching them. findTileObjInRect starts its scan from those values. The playing, debug and
 * order-back flags steer loading, so set them first.
 */
#include "platformer/map_data.h"

#include <algorithm>
#include <cmath>

#include "controller/game_controller.h"
#include "data/token.h"
#include "engine/log.h"
#include "engine/sprites/sprite_batch_node.h"
#include "platformer/level_reader.h"
#include "platformer/map_dialog.h"

using level_reader::readInt;
using level_reader::readString;

namespace {

// The smallest object record: an empty type key and a tag.
constexpr int kMinObjectRecordBytes = 2 + 4;

// Rounds down rather than towards zero: with 32-point tiles, -1 gives column -1, where a plain
// integer division would give 0.
int floorDiv(float v, int s) { return static_cast<int>(std::floor(v / static_cast<float>(s))); }

} // namespace

bool MapData::initWith(const int& countX, const int& countY, const int& sizeTile)
{
    // The product is taken in 64 bits so it cannot overflow. Both limits count: 4096 x 256 is
    // exactly kMaxCells and passes, 4096 x 257 does not. A count of zero is allowed and gives an
    // empty grid.
    if (countX < 0 || countY < 0 || countX > kMaxCount || countY > kMaxCount ||
        static_cast<int64_t>(countX) * countY > kMaxCells || sizeTile < 1 || sizeTile > kMaxSizeTile) {
        engine::log("MapData::initWith %d x %d tiles of %d refused", countX, countY, sizeTile);
        return false;
    }
    // Made once and reused by later calls, so the debug flag at the first call decides which kind
    // of node it is.
    if (!tileBatch_) {
        // Only play draws tiles; the editor side (and the level compiler) needs no texture.
        engine::NodePtr batch = drawDebug_ ? engine::Node::create() : engine::NodePtr(engine::SpriteBatchNode::create(kTileTexture));
        tileBatch_ = batch.get();
        addChild(batch);
    }
    // Has to run while the old tiles still exist, because assign replaces them all.
    for (TileData& tile : tiles_) tile.clearPicture();
    tiles_.assign(static_cast<size_t>(countX) * countY, TileData());
    cells_.clear();
    cells_.reserve(tiles_.size());
    // x runs fastest, which matches cellIndex: in a grid 10 wide, cell (3, 2) is number 23.
    for (int y = 0; y < countY; ++y)
        for (int x = 0; x < countX; ++x) cells_.emplace_back(x, y);
    for (TileData& tile : tiles_) {
        tile.setDrawDebug(drawDebug_);
        tile.setFather(tileBatch_);
    }
    countX_ = countX;
    countY_ = countY;
    sizeTile_ = sizeTile;
    visible_ = {};
    setContentSize(engine::Size(static_cast<float>(countX * sizeTile), static_cast<float>(countY * sizeTile)));
    return true;
}

// --- level file ---------------------------------------------------------------------------

bool MapData::loadData2(base::Data* data)
{
    // Without its catalogue a level loses every object, and the player would only hear that the
    // start is missing; the catalogue's own fault is the one to name.
    std::string error;
    std::optional<ObjCatalogue> catalogue = ObjCatalogue::load(error);
    if (!catalogue) {
        showErrorDialog("RUN ERROR", error.c_str());
        return false;
    }
    return loadData2(data, *catalogue);
}

// Reads in the order saveData2 writes. Once initWith has run the previous grid is gone, so a false
// return from a later step leaves a new, partly filled map.
bool MapData::loadData2(base::Data* data, const ObjCatalogue& catalogue)
{
    if (!data || data->getSize() <= 0) {
        showErrorDialog("LOAD DATA", "EMPTY DATA.");
        return false;
    }
    int version;
    if (!readInt(*data, version) || version != kFileVersion) return false;

    std::string name;
    int sizeTile, countX, countY, tileCount;
    if (!readString(*data, name) || !readInt(*data, sizeTile) || !readInt(*data, countX) || !readInt(*data, countY) ||
        !readInt(*data, tileCount)) {
        engine::log("loadData2: header cut short");
        return false;
    }
    // Check the counts against the grid and the bytes present before allocating anything, so a
    // hostile header can ask for no more than the file itself holds.
    int64_t cells = static_cast<int64_t>(countX) * countY;
    // The minimum is four bytes per tile id, four for the cell count and four for each cell's
    // object count. A 10 x 5 grid therefore needs at least 200 + 4 + 200 = 404 bytes.
    if (countX < 0 || countY < 0 || tileCount != cells || static_cast<int64_t>(data->getSize()) < cells * 4 + 4 + cells * 4) {
        engine::log("loadData2: %d x %d grid with %d tiles does not fit the file", countX, countY, tileCount);
        return false;
    }
    if (!initWith(countX, countY, sizeTile)) return false;
    nameFile_ = name;

    // Ids are stored as 32-bit values but only the low byte counts: -1 is written as 0xffffffff,
    // masked to 0xff and cast back to -1.
    for (TileData& tile : tiles_) tile.setId(static_cast<int8_t>(data->readInt32() & 0xff));
    if (!drawDebug_) {
        // A separate pass, because setIdForGame is handed the whole grid and so needs every id in
        // place.
        for (size_t i = 0; i < tiles_.size(); ++i)
            tiles_[i].setIdForGame(tiles_, static_cast<int>(i), countX_, countY_, sizeTile_, groundFolder_);
    }

    int cellCount;
    if (!readInt(*data, cellCount) || cellCount != cells) {
        engine::log("loadData2: %d cell records for %lld cells", cellCount, static_cast<long long>(cells));
        return false;
    }
    for (int e = 0; e < cellCount; ++e) {
        int count;
        // Bounds the loop below by what the buffer could hold: at six bytes a record, 600 bytes
        // allow at most 100 objects in a cell.
        if (!readInt(*data, count) || count < 0 || count > data->getSize() / kMinObjectRecordBytes) {
            engine::log("loadData2: cell %d has a broken object count", e);
            return false;
        }
        for (int k = 0; k < count; ++k) {
            // Turns the record number back into a cell: with 10 columns, record 23 is (3, 2). A
            // grid with no columns has no records, so the division by zero cannot arise.
            if (!readObjectRecord(*data, catalogue, e % countX_, e / countX_)) {
                engine::log("loadData2: object record in cell %d cut short", e);
                return false;
            }
        }
    }
    // Reading adds objects without touching the back values, so they are built here in one go,
    // once every object is in its cell.
    if (orderBack_) refreshBackAllTileObj();
    return true;
}

// False means the record could not be read to its end, not that its key is unknown.
bool MapData::readObjectRecord(base::Data& data, const ObjCatalogue& catalogue, int cellX, int cellY)
{
    std::string key;
    if (!readString(data, key)) return false;
    const CatalogueEntry* known = catalogue.find(key);
    if (!known) {
        // An object the catalogue does not know is dropped, but its body must still be read so
        // that the next record starts at the right byte.
        DormantObject scratch{CatalogueEntry()};
        return scratch.loadDataEx(&data);
    }
    // Outside play the object stays in the cell it was saved in and reads its own body, stretch
    // included.
    if (!playing_) {
        DormantObject* object = cells_[cellIndex(cellX, cellY)].addData(*known);
        return object->loadDataEx(&data);
    }
    // In play the stretch decides the cell, so the body is read into a scratch object before
    // anything is added to the map.
    DormantObject scratch{*known};
    if (!scratch.loadDataEx(&data)) return false;
    if (!scratch.hasExtends()) {
        cells_[cellIndex(cellX, cellY)].addData(*known)->copyLinksFrom(scratch);
        return true;
    }
    placeStretched(scratch, *known, cellX, cellY);
    return true;
}

// In play a stretched object is simply a bigger object anchored at its new lower-left cell.
void MapData::placeStretched(const DormantObject& read, CatalogueEntry entry, int x, int y)
{
    // With x = 5, w = 2, a left stretch of 1 and a right stretch of 2, the anchor moves to 4, farX
    // is 9 and the new width is 5. The entry is passed by value, so the catalogue's own copy keeps
    // its size.
    int anchorX = std::max(x - read.getExtendLeft(), 0);
    int anchorY = std::max(y - read.getExtendBottom(), 0);
    // Summed in 64 bits so that a very large stretch from the file cannot overflow before it is
    // cut to the grid.
    int64_t farX = static_cast<int64_t>(x) + entry.w + read.getExtendRight();
    int64_t farY = static_cast<int64_t>(y) + entry.h + read.getExtendTop();
    if (farX >= countX_) farX = countX_ - 1;
    if (farY >= countY_) farY = countY_ - 1;
    entry.w = static_cast<int>(farX - anchorX);
    entry.h = static_cast<int>(farY - anchorY);
    // The offset grows by the distance the anchor really moved, after clamping at 0: one cell of
    // 32 points adds 32. Entries with isScale9 of 1 or more keep their offset.
    if (entry.isScale9 < 1) {
        entry.pos_x += sizeTile_ * (x - anchorX);
        entry.pos_y += sizeTile_ * (y - anchorY);
    }
    DormantObject* object = cells_[cellIndex(anchorX, anchorY)].addData(entry);
    object->copyLinksFrom(read);
}

// The layout has to stay in step with loadData2 and readObjectRecord. Cells carry no coordinates;
// their place in the sequence gives them.
void MapData::saveData2(base::Data* data) const
{
    data->writeInt32(kFileVersion);
    data->writeUTF(nameFile_);
    data->writeInt32(sizeTile_);
    data->writeInt32(countX_);
    data->writeInt32(countY_);
    data->writeInt32(static_cast<int>(tiles_.size()));
    for (const TileData& tile : tiles_) data->writeInt32(tile.getId());
    data->writeInt32(static_cast<int>(cells_.size()));
    for (const DormantObjects& cell : cells_) {
        data->writeInt32(static_cast<int>(cell.size()));
        for (size_t i = 0; i < cell.size(); ++i) {
            data->writeUTF(cell.at(i)->getData().key);
            cell.at(i)->saveDataEx(data);
        }
    }
}

bool MapData::loadData(const std::string& fileName)
{
    // The seed and the flag before it match those in saveData, so change them together.
    auto data = engine::makeRef<base::Data>(fileName, true, base::token::kLevelFileSeed, false, engine::FileKind::Level);
    return loadData2(data.get());
}

void MapData::saveData(const std::string& fileName) const
{
    auto data = engine::makeRef<base::Data>();
    saveData2(data.get());
    data->saveFile(fileName, true, base::token::kLevelFileSeed);
}

bool MapData::checkCanRuning()
{
    if (findTileObjByKey("start")) return true;
    showErrorDialog("RUN ERROR", "Need create 'start' in before Run.");
    return false;
}

void MapData::showErrorDialog(const char* title, const char* text) { showMapErrorDialog(title, text); }

// --- tiles --------------------------------------------------------------------------------

int8_t MapData::getTileIdData(int x, int y) const
{
    int8_t id = getTileIdDataTrue(x, y);
    return (id == TileData::kCoin || id == TileData::kInvisibleEmpty) ? TileData::kEmpty : id;
}

int8_t MapData::getTileIdDataTrue(int x, int y) const
{
    return isInside(x, y) ? tiles_[cellIndex(x, y)].getId() : TileData::kEmpty;
}

// Outside the grid this does nothing. Outside debug drawing the tile is set up again at once and
// shown or hidden by the range the last displayTiles call left in visible_.
void MapData::setTileIdData(int x, int y, int8_t id)
{
    if (!isInside(x, y)) return;
    size_t index = cellIndex(x, y);
    tiles_[index].setId(id);
    if (!drawDebug_) {
        tiles_[index].setIdForGame(tiles_, static_cast<int>(index), countX_, countY_, sizeTile_, groundFolder_);
        bool inView = x >= visible_.x0 && x <= visible_.x1 && y >= visible_.y0 && y <= visible_.y1;
        tiles_[index].setShown(inView);
    }
}

MapData::TileRange MapData::tileRangeFor(const engine::Vec2& origin, const engine::Size& size) const
{
    // Both ends are inclusive. With 32-point tiles, x = 40 and width 100 give columns 1 to 4. A
    // rectangle beyond the map yields the nearest edge column, not an empty range. The inner max
    // keeps the upper bound at 0 for an empty grid, since std::clamp needs low <= high. Needs a
    // successful initWith first, because sizeTile_ starts at 0 and is the divisor.
    auto clampX = [&](int v) { return std::clamp(v, 0, std::max(countX_ - 1, 0)); };
    auto clampY = [&](int v) { return std::clamp(v, 0, std::max(countY_ - 1, 0)); };
    return {clampX(floorDiv(origin.x, sizeTile_)), clampX(floorDiv(origin.x + size.width, sizeTile_)),
            clampY(floorDiv(origin.y, sizeTile_)), clampY(floorDiv(origin.y + size.height, sizeTile_))};
}

void MapData::displayTiles(const engine::Vec2& origin, const engine::Size& size)
{
    // visible_ covers tile (0, 0) even when nothing has been displayed, so an empty grid must
    // leave before the loops index it.
    if (tiles_.empty()) return;
    TileRange next = tileRangeFor(origin, size);
    auto inside = [](const TileRange& r, int x, int y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; };
    // Only tiles that left the view are hidden: moving from columns 0-9 to 1-10 hides column 0
    // alone.
    for (int y = visible_.y0; y <= visible_.y1; ++y)
        for (int x = visible_.x0; x <= visible_.x1; ++x)
            if (!inside(next, x, y)) tiles_[cellIndex(x, y)].setShown(false);
    for (int y = next.y0; y <= next.y1; ++y)
        for (int x = next.x0; x <= next.x1; ++x) tiles_[cellIndex(x, y)].setShown(true);
    visible_ = next;
}

// --- objects ------------------------------------------------------------------------------

DormantObjects* MapData::getDormantObjects(int x, int y) { return isInside(x, y) ? &cells_[cellIndex(x, y)] : nullptr; }

const DormantObjects* MapData::getDormantObjects(int x, int y) const
{
    return isInside(x, y) ? &cells_[cellIndex(x, y)] : nullptr;
}

// Appends to out without clearing it. Each object sits in one cell only, so one call adds it at
// most once.
void MapData::findTileObjInRect(const engine::Vec2& origin, const engine::Size& size, std::vector<TileObjPtr>& out) const
{
    if (cells_.empty()) return;
    TileRange r = tileRangeFor(origin, size);
    int startX = r.x0;
    int startY = r.y0;
    // Moves the start back to the anchors of large objects reaching into the window. If the window
    // begins at column 10 and an object at column 7 is 5 wide, cell 10 has a back value of 7 and
    // the scan starts there. This relies on back values being up to date.
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            const DormantObjects& cell = cells_[cellIndex(x, y)];
            startX = std::min(startX, cell.getBackX());
            startY = std::min(startY, cell.getBackY());
        }
    for (int y = startY; y <= r.y1; ++y)
        for (int x = startX; x <= r.x1; ++x) {
            const DormantObjects& cell = cells_[cellIndex(x, y)];
            for (size_t i = 0; i < cell.size(); ++i) {
                DormantObject* object = cell.at(i);
                const CatalogueEntry& d = object->getData();
                if (x + d.w >= r.x0 && y + d.h >= r.y0) out.push_back(TileObjPtr::share(object));
            }
        }
}

// Searches row by row from the bottom left and returns the first match, or null.
DormantObject* MapData::findTileObjByKey(const std::string& key) const
{
    for (const DormantObjects& cell : cells_)
        for (size_t i = 0; i < cell.size(); ++i)
            if (cell.at(i)->getData().key == key) return cell.at(i);
    return nullptr;
}

// A limit of 1 replaces the existing object, a higher limit refuses the new one, and zero or less
// means no limit. The position is tested first, so a bad cell never costs the map its existing
// object.
DormantObject* MapData::addTileObj(int x, int y, const CatalogueEntry& entry)
{
    if (!isInside(x, y)) return nullptr;
    if (entry.limit == 1) {
        while (DormantObject* old = findTileObjByKey(entry.key)) removeTileObj(old);
    } else if (entry.limit > 1) {
        int count = 0;
        for (const DormantObjects& cell : cells_)
            for (size_t i = 0; i < cell.size(); ++i) count += cell.at(i)->getData().key == entry.key;
        if (count >= entry.limit) {
            if (GameController* controller = GameController::getInstance())
                controller->pushLog("'%s' limit %d unit", entry.key.c_str(), entry.limit);
            else
                engine::log("'%s' limit %d unit", entry.key.c_str(), entry.limit);
            return nullptr;
        }
    }
    DormantObject* object = cells_[cellIndex(x, y)].addData(entry);
    // An object of one cell reaches no other cell, so it has no back values to lower.
    if (orderBack_ && (entry.w >= 2 || entry.h >= 2)) lowerBacks(x, y, entry.w, entry.h);
    return object;
}

void MapData::removeTileObj(DormantObject* object)
{
    if (!object) return;
    int x = object->getCellX();
    int y = object->getCellY();
    if (!isInside(x, y)) return;
    // Holds a reference until the end, because the object's entry is still read after its cell has
    // let go of it.
    TileObjPtr keep = TileObjPtr::share(object);
    if (!cells_[cellIndex(x, y)].removeTileObj(object)) return;
    if (!orderBack_) return;
    const CatalogueEntry& d = object->getData();
    for (int cy = y; cy < std::min(y + d.h, countY_); ++cy)
        for (int cx = x; cx < std::min(x + d.w, countX_); ++cx) {
            if (cx == x && cy == y) continue;
            const DormantObjects& cell = cells_[cellIndex(cx, cy)];
            // Only a cell whose back column or row equals this anchor can have taken it from this
            // object; the others keep their values.
            if (cell.getBackX() == x || cell.getBackY() == y) refreshBackTileObjAt(cx, cy);
        }
}

// Takes the minimum, so overlapping objects leave the lowest anchor: anchors at columns 4 and 6
// over one cell give 4. It never raises a value; that takes a reset and a fresh scan.
void MapData::lowerBacks(int x, int y, int w, int h)
{
    for (int cy = std::max(y, 0); cy < std::min(y + h, countY_); ++cy)
        for (int cx = std::max(x, 0); cx < std::min(x + w, countX_); ++cx) {
            DormantObjects& cell = cells_[cellIndex(cx, cy)];
            cell.setBackX(std::min(cell.getBackX(), x));
            cell.setBackY(std::min(cell.getBackY(), y));
        }
}

void MapData::refreshBackAllTileObj()
{
    // All resets come before the first lowering, since an object writes into cells other than its
    // own and a later reset would wipe that out.
    for (DormantObjects& cell : cells_) cell.resetBack();
    for (const DormantObjects& cell : cells_)
        for (size_t i = 0; i < cell.size(); ++i) {
            const CatalogueEntry& d = cell.at(i)->getData();
            if (d.w >= 2 || d.h >= 2) lowerBacks(cell.getTileX(), cell.getTileY(), d.w, d.h);
        }
}

void MapData::refreshBackTileObjAt(int x, int y)
{
    if (!isInside(x, y)) return;
    DormantObjects& target = cells_[cellIndex(x, y)];
    // Read before the reset, as the old values bound the scan. That is enough after a removal,
    // which can only raise them, but an added object has to go through lowerBacks.
    int fromX = target.getBackX();
    int fromY = target.getBackY();
    target.resetBack();
    for (int cy = fromY; cy <= y; ++cy)
        for (int cx = fromX; cx <= x; ++cx) {
            const DormantObjects& cell = cells_[cellIndex(cx, cy)];
            for (size_t i = 0; i < cell.size(); ++i) {
                const CatalogueEntry& d = cell.at(i)->getData();
                // An object at column 7 that is 3 wide ends at 7 + 3 - 1 = 9, so it still reaches
                // a target in column 9 and sets its back column to 7.
                if (cx + d.w - 1 >= x) target.setBackX(std::min(target.getBackX(), cx));
                if (cy + d.h - 1 >= y) target.setBackY(std::min(target.getBackY(), cy));
            }
        }
}
