#include "platformer/tmx_level.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "data/data.h"
#include "data/token.h"
#include "platformer/map_data.h"

namespace tmx_level {
namespace {

constexpr unsigned kGidMask = 0x1FFFFFFFu; // Tiled keeps its flip flags in the top bits
constexpr int kTilesFirstGid = 1;
// Used only for writing; compile takes each tileset's first gid from the map it reads.
constexpr int kObjectsFirstGid = 101;

// The attribute lets the compiler check the arguments against the format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    // Longer messages are cut to 511 characters, and vsnprintf still ends them with a zero.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// firstGid belongs to the map and not to the tileset, so the same tileset file can start at
// different gids in different maps.
struct Tileset {
    int firstGid = 0;
    std::string name;
    std::map<int, std::string> typeOfTile; // local tile id -> type
};

// A type is "class" from Tiled 1.9 on and "type" before.
std::string typeOf(const tinyxml2::XMLElement* e)
{
    if (const char* c = e->Attribute("class")) return c;
    if (const char* t = e->Attribute("type")) return t;
    return "";
}

// Serves both a tileset written inside the map and the root of a tileset file. A null element, as
// from a file with another root, gives false.
bool readTilesetElement(const tinyxml2::XMLElement* element, Tileset& set)
{
    if (!element) return false;
    if (const char* n = element->Attribute("name")) set.name = n;
    for (auto* tile = element->FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile"))
        set.typeOfTile[tile->IntAttribute("id", -1)] = typeOf(tile);
    return true;
}

// Fills the name and types but leaves firstGid to the caller, since a tileset file does not hold
// it.
bool loadTilesetFile(const std::string& path, Tileset& set, std::string& error)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || !readTilesetElement(doc.FirstChildElement("tileset"), set)) {
        error = format("tileset %s cannot be read", path.c_str());
        return false;
    }
    return true;
}

// Gives an empty map when the element has no properties. If a name occurs twice, the later value
// wins.
std::map<std::string, std::string> propertiesOf(const tinyxml2::XMLElement* e)
{
    std::map<std::string, std::string> props;
    const auto* list = e->FirstChildElement("properties");
    for (auto* p = list ? list->FirstChildElement("property") : nullptr; p; p = p->NextSiblingElement("property")) {
        const char* name = p->Attribute("name");
        if (!name) continue;
        const char* value = p->Attribute("value");
        // Tiled writes a value with line breaks as the element's text instead of an attribute.
        if (!value) value = p->GetText();
        props[name] = value ? value : "";
    }
    return props;
}

// A missing property counts as success and leaves out as it was, so the caller's default stands.
// Only a property that is present but malformed fails.
bool intProperty(const std::map<std::string, std::string>& props, const char* name, int& out, std::string& error,
                 const std::string& where)
{
    auto it = props.find(name);
    if (it == props.end()) return true;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // The whole text must be used up: "12" passes, while "12a" stops at the 'a' and is refused.
    // The empty string needs its own test, as strtol ends at its closing zero too.
    if (it->second.empty() || *end != '\0') {
        error = format("%s: property %s is not a whole number: '%s'", where.c_str(), name, it->second.c_str());
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// Reads cells left to right from the top row, and succeeds only if exactly countX * countY numbers
// are found. The map may be partly filled when it fails.
bool readTileLayer(const tinyxml2::XMLElement* layer, int countX, int countY, int firstGid, MapData& map,
                   std::string& error)
{
    const auto* data = layer->FirstChildElement("data");
    const char* encoding = data ? data->Attribute("encoding") : nullptr;
    if (!data || !encoding || std::string(encoding) != "csv") {
        error = "the tile layer must use CSV encoding";
        return false;
    }
    std::stringstream csv(data->GetText() ? data->GetText() : "");
    std::string cell;
    int index = 0;
    while (std::getline(csv, cell, ',')) {
        // Skips what follows a closing comma. A blank cell in the middle is skipped too, and the
        // count at the end then comes out short.
        if (cell.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        // Tested before the write, so a surplus cell never reaches the map.
        if (index >= countX * countY) {
            error = format("the tile layer holds more than %d x %d tiles", countX, countY);
            return false;
        }
        int column = index % countX;
        int rowFromTop = index / countX;
        char* end = nullptr;
        unsigned long number = std::strtoul(cell.c_str(), &end, 10);
        // Line breaks stay attached to the cells around them. strtoul passes over leading ones,
        // and strspn allows trailing ones, so "\n7" and "7\r\n" are both 7 but "7x" is refused.
        if (end == cell.c_str() || end[std::strspn(end, " \t\r\n")] != '\0') {
            error = format("tile at column %d, row %d from the top: '%s' is not a number", column, rowFromTop, cell.c_str());
            return false;
        }
        unsigned gid = static_cast<unsigned>(number) & kGidMask;
        // Turns the rows over: in a map 10 high, the first row of the text becomes row 9.
        int row = countY - 1 - rowFromTop;
        // With a first gid of 1, gid 7 is tile id 6, and gid 0 becomes -1 for an empty cell.
        int id = gid == 0 ? -1 : static_cast<int>(gid) - firstGid;
        // The map stores ids as int8_t, so 127 is the largest that survives the cast below. A gid
        // under this tileset's first one gives a negative id and is refused too.
        if (gid != 0 && (id < 0 || id > 127)) {
            error = format("tile at column %d, row %d from the top: %u is not a tile id", column, rowFromTop, gid);
            return false;
        }
        map.setTileIdData(column, row, static_cast<int8_t>(id));
        ++index;
    }
    if (index != countX * countY) {
        error = format("the tile layer holds %d tiles for a %d x %d map", index, countX, countY);
        return false;
    }
    return true;
}

// An object after checking, in grid units. entry points into the catalogue and is not owned, so
// the catalogue must outlive it. entry, column and row have no value until readObject succeeds.
struct PlacedObject {
    const CatalogueEntry* entry;
    int column, row;
    int left = 0, right = 0, bottom = 0, top = 0;
    std::string linkMap, code;
    int linkX = 0, linkY = 0;
};

// Finds the object's catalogue entry, snaps it to the grid and reads its properties. On failure
// error names the object, and out may be half filled.
bool readObject(const tinyxml2::XMLElement* object, const std::vector<Tileset>& tilesets, const ObjCatalogue& catalogue,
                int countX, int countY, int s, PlacedObject& out, std::string& error)
{
    std::string where = format("object %d", object->IntAttribute("id"));
    // The object's own type comes first; the tile's type is looked up only when that is empty.
    std::string key = typeOf(object);
    unsigned gid = object->UnsignedAttribute("gid") & kGidMask;
    if (key.empty() && gid != 0) {
        for (const Tileset& set : tilesets)
            if (static_cast<int>(gid) >= set.firstGid) {
                // No break here: the last tileset starting at or below the gid decides, which
                // relies on the tilesets being listed by rising first gid. With sets at 1 and 101,
                // gid 105 is tried as tile 104 of the first, then settled as tile 4 of the second.
                auto it = set.typeOfTile.find(static_cast<int>(gid) - set.firstGid);
                key = it == set.typeOfTile.end() ? "" : it->second;
            }
    }
    out.entry = catalogue.find(key);
    if (!out.entry) {
        error = format("%s: unknown key '%s'", where.c_str(), key.c_str());
        return false;
    }
    where += " '" + key + "'";
    double x = object->DoubleAttribute("x");
    double y = object->DoubleAttribute("y");
    // A tile object stands on its y; a rectangle hangs from it.
    double bottomEdge = gid != 0 ? y : y + object->DoubleAttribute("height");
    // Rounds to the nearest cell, so an object placed slightly off the grid still lands where it
    // seems to be. With s 32 and countY 10, a tile object at (66, 318) gets column 2 and row 10 -
    // 10 = 0.
    out.column = static_cast<int>(std::lround(x / s));
    out.row = countY - static_cast<int>(std::lround(bottomEdge / s));
    if (out.column < 0 || out.column >= countX || out.row < 0 || out.row >= countY) {
        error = format("%s at (%g, %g) lies off the %d x %d grid", where.c_str(), x, y, countX, countY);
        return false;
    }
    auto props = propertiesOf(object);
    // Stops at the first bad property, so error describes that one.
    if (!intProperty(props, "extend_left", out.left, error, where) ||
        !intProperty(props, "extend_right", out.right, error, where) ||
        !intProperty(props, "extend_bottom", out.bottom, error, where) ||
        !intProperty(props, "extend_top", out.top, error, where) ||
        !intProperty(props, "link_tile_x", out.linkX, error, where) ||
        !intProperty(props, "link_tile_y", out.linkY, error, where))
        return false;
    if (out.left < 0 || out.right < 0 || out.bottom < 0 || out.top < 0) {
        error = where + ": extents cannot be negative";
        return false;
    }
    // Indexing a missing name yields an empty string, which here means no link or no code.
    out.linkMap = props["link_map"];
    out.code = props["code"];
    return true;
}

// Counts the objects of each key over the whole map, then compares. A limit of 3 accepts three and
// refuses four, and a limit of 0 or less sets no bound.
bool checkLimits(const std::vector<PlacedObject>& objects, std::string& error)
{
    std::map<std::string, int> counts;
    for (const PlacedObject& o : objects) ++counts[o.entry->key];
    for (const PlacedObject& o : objects) {
        int limit = o.entry->limit;
        int count = counts[o.entry->key];
        if ((limit == 1 && count > 1) || (limit > 1 && count > limit)) {
            error = format("%d objects '%s' where the catalogue allows %d", count, o.entry->key.c_str(), limit);
            return false;
        }
    }
    return true;
}

// A bare file name has no parent, so "." stands in; joining "/" to an empty string would point at
// the root directory.
std::string parentDirectory(const std::string& path)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

// Any failure returns false with a message in error and leaves content untouched, because content
// is written only at the end.
bool compile(const std::string& tmxPath, const ObjCatalogue& catalogue, std::vector<unsigned char>& content,
             std::string& error)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(tmxPath.c_str()) != tinyxml2::XML_SUCCESS) {
        error = format("%s is not a readable TMX file", tmxPath.c_str());
        return false;
    }
    const auto* root = doc.FirstChildElement("map");
    if (!root) {
        error = "no <map> element";
        return false;
    }
    // tinyxml2 gives 0 for a missing number, so an absent size goes on to initWith as 0.
    int countX = root->IntAttribute("width");
    int countY = root->IntAttribute("height");
    int s = root->IntAttribute("tilewidth");
    // One tile size serves for both axes from here on, hence the demand for squares.
    if (s != root->IntAttribute("tileheight") || root->BoolAttribute("infinite")) {
        error = "the map must be finite with square tiles";
        return false;
    }
    auto map = engine::makeRef<MapData>();
    if (!map->initWith(countX, countY, s)) {
        error = format("a %d x %d map of %d-point tiles is out of bounds", countX, countY, s);
        return false;
    }
    auto props = propertiesOf(root);
    // Without a name property the file name is used: "maps/cave.tmx" gives "cave".
    map->setNameFile(props.count("name") ? props["name"] : std::filesystem::path(tmxPath).stem().string());

    std::vector<Tileset> tilesets;
    for (auto* t = root->FirstChildElement("tileset"); t; t = t->NextSiblingElement("tileset")) {
        Tileset set;
        set.firstGid = t->IntAttribute("firstgid");
        if (const char* source = t->Attribute("source")) {
            // Tiled stores the source relative to the map file, so it is looked up from the map's
            // folder and not from the working directory.
            if (!loadTilesetFile(parentDirectory(tmxPath) + "/" + source, set, error)) return false;
        } else {
            // The result can be ignored, because t is not null inside this loop.
            readTilesetElement(t, set);
        }
        tilesets.push_back(set);
    }
    // The tile layer's ids are counted from the tileset named "tiles", wherever it stands in the
    // list.
    int tilesFirstGid = kTilesFirstGid;
    for (const Tileset& set : tilesets)
        if (set.name == "tiles") tilesFirstGid = set.firstGid;

    const auto* layer = root->FirstChildElement("layer");
    if (!layer || layer->NextSiblingElement("layer")) {
        error = "the map needs exactly one tile layer";
        return false;
    }
    if (!readTileLayer(layer, countX, countY, tilesFirstGid, *map, error)) return false;

    // Objects from all groups are gathered first, so that limits are checked over the whole map
    // before any is added to it.
    std::vector<PlacedObject> objects;
    for (auto* group = root->FirstChildElement("objectgroup"); group; group = group->NextSiblingElement("objectgroup"))
        for (auto* o = group->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
            PlacedObject placed;
            if (!readObject(o, tilesets, catalogue, countX, countY, s, placed, error)) return false;
            objects.push_back(placed);
        }
    if (!checkLimits(objects, error)) return false;
    for (const PlacedObject& o : objects) {
        DormantObject* object = map->addTileObj(o.column, o.row, *o.entry);
        object->setExtends(o.left, o.right, o.bottom, o.top);
        object->setLinkMap(o.linkMap);
        object->setLinkTile(o.linkX, o.linkY);
        object->setCodeText(o.code);
    }
    // What is saved is the bare content; withToken adds the sum for a level file.
    base::Data data;
    map->saveData2(&data);
    data.getData(content);
    return true;
}

// Needs the objects tileset on disk at objectsTilesetPath to find each key's tile. The paths in
// paths are only written into the TMX as given. tmxText is set only on success.
bool decompile(const std::vector<unsigned char>& content, const ObjCatalogue& catalogue,
               const std::string& objectsTilesetPath, const TmxOutputPaths& paths, std::string& tmxText,
               std::string& error)
{
    auto data = engine::makeRef<base::Data>(content.data(), static_cast<int>(content.size()));
    auto map = engine::makeRef<MapData>();
    if (!map->loadData2(data.get(), catalogue)) {
        error = "not a readable level file";
        return false;
    }
    Tileset objectsSet;
    if (!loadTilesetFile(objectsTilesetPath, objectsSet, error)) return false;
    std::map<std::string, int> tileOfKey;
    // Turns the table round, from key to tile. If two tiles share a type the higher id wins, since
    // the map is walked in rising order.
    for (const auto& [id, type] : objectsSet.typeOfTile) tileOfKey[type] = id;

    const int s = map->getSizeTile();
    const int countX = map->getCountX();
    const int countY = map->getCountY();
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    auto* root = doc.NewElement("map");
    doc.InsertEndChild(root);
    root->SetAttribute("version", "1.8");
    root->SetAttribute("orientation", "orthogonal");
    root->SetAttribute("renderorder", "right-down");
    root->SetAttribute("width", countX);
    root->SetAttribute("height", countY);
    root->SetAttribute("tilewidth", s);
    root->SetAttribute("tileheight", s);
    root->SetAttribute("infinite", 0);
    // The tile layer takes id 1 and the object group id 2.
    root->SetAttribute("nextlayerid", 3);
    auto* mapProps = root->InsertNewChildElement("properties");
    auto* nameProp = mapProps->InsertNewChildElement("property");
    nameProp->SetAttribute("name", "name");
    nameProp->SetAttribute("value", map->getNameFile().c_str());
    auto* tiles = root->InsertNewChildElement("tileset");
    tiles->SetAttribute("firstgid", kTilesFirstGid);
    tiles->SetAttribute("source", paths.tilesTileset.c_str());
    auto* objectsTileset = root->InsertNewChildElement("tileset");
    objectsTileset->SetAttribute("firstgid", kObjectsFirstGid);
    objectsTileset->SetAttribute("source", paths.objectsTileset.c_str());

    std::string csv = "\n";
    for (int rowFromTop = 0; rowFromTop < countY; ++rowFromTop) {
        // The same flip as in readTileLayer, so the map's highest row is written first.
        int y = countY - 1 - rowFromTop;
        for (int x = 0; x < countX; ++x) {
            int id = map->getTileIdDataTrue(x, y);
            // Only -1 stands for empty; lower ids have no gid to be written as.
            if (id < -1) {
                error = format("tile id %d at (%d, %d) has no tile in the tileset", id, x, y);
                return false;
            }
            // The inverse of the reader: -1 becomes 0 and id 6 becomes gid 7.
            csv += std::to_string(id == -1 ? 0 : id + kTilesFirstGid);
            // Every cell but the very last is followed by a comma, row ends included, so the cell
            // count is right when read back.
            if (x + 1 < countX || rowFromTop + 1 < countY) csv += ",";
        }
        csv += "\n";
    }
    auto* layer = root->InsertNewChildElement("layer");
    layer->SetAttribute("id", 1);
    layer->SetAttribute("name", "tiles");
    layer->SetAttribute("width", countX);
    layer->SetAttribute("height", countY);
    auto* layerData = layer->InsertNewChildElement("data");
    layerData->SetAttribute("encoding", "csv");
    layerData->SetText(csv.c_str());

    auto* group = root->InsertNewChildElement("objectgroup");
    group->SetAttribute("id", 2);
    group->SetAttribute("name", "objects");
    int nextId = 1;
    for (int y = 0; y < countY; ++y)
        for (int x = 0; x < countX; ++x) {
            const DormantObjects* cell = map->getDormantObjects(x, y);
            for (size_t i = 0; i < cell->size(); ++i) {
                const DormantObject* o = cell->at(i);
                const CatalogueEntry& d = o->getData();
                auto* e = group->InsertNewChildElement("object");
                e->SetAttribute("id", nextId++);
                e->SetAttribute("type", d.key.c_str());
                auto tile = tileOfKey.find(d.key);
                // A key without a tile is written as a plain rectangle, which readObject still
                // recognises by its type.
                if (tile != tileOfKey.end()) e->SetAttribute("gid", kObjectsFirstGid + tile->second);
                // An entry with no width or height still gets one tile, so the object can be seen
                // and picked in the editor.
                int w = std::max(d.w, 1) * s;
                int h = std::max(d.h, 1) * s;
                e->SetAttribute("x", x * s);
                // TMX gives a tile object's bottom but a rectangle's top. With countY 10, y 2, s
                // 32 and h 64, the first is 256 and the second 192. readObject adds the height
                // back to the second, so both give 256 / 32 = 8 and row 10 - 8 = 2.
                e->SetAttribute("y", tile != tileOfKey.end() ? (countY - y) * s : (countY - y) * s - h);
                e->SetAttribute("width", w);
                e->SetAttribute("height", h);
                std::vector<std::pair<const char*, std::string>> props;
                // Zeros are left out, because reading a missing property gives 0 again.
                auto addInt = [&](const char* name, int v) {
                    if (v != 0) props.emplace_back(name, std::to_string(v));
                };
                addInt("extend_left", o->getExtendLeft());
                addInt("extend_right", o->getExtendRight());
                addInt("extend_bottom", o->getExtendBottom());
                addInt("extend_top", o->getExtendTop());
                if (!o->getLinkMap().empty()) props.emplace_back("link_map", o->getLinkMap());
                // The link tile goes with a link map or a code and is then written even when it is
                // 0, so the target can be seen in the editor.
                if (!o->getLinkMap().empty() || !o->getCodeText().empty()) {
                    props.emplace_back("link_tile_x", std::to_string(o->getLinkTileX()));
                    props.emplace_back("link_tile_y", std::to_string(o->getLinkTileY()));
                }
                if (!o->getCodeText().empty()) props.emplace_back("code", o->getCodeText());
                // Avoids an empty properties element.
                if (props.empty()) continue;
                auto* list = e->InsertNewChildElement("properties");
                for (const auto& [name, value] : props) {
                    auto* p = list->InsertNewChildElement("property");
                    p->SetAttribute("name", name);
                    // rfind with position 0 can match only at the start, so this tests for a
                    // prefix. The numeric properties are marked as int, and the others stay
                    // strings, which is Tiled's default.
                    if (std::string(name).rfind("extend_", 0) == 0 || std::string(name).rfind("link_tile", 0) == 0)
                        p->SetAttribute("type", "int");
                    p->SetAttribute("value", value.c_str());
                }
            }
        }
    // nextId is already one past the last id given out.
    root->SetAttribute("nextobjectid", nextId);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    tmxText = printer.CStr();
    return true;
}

// The sum is taken before writeInt32 adds to the data, so it covers the content alone. The result
// is four bytes longer than content.
std::vector<unsigned char> withToken(const std::vector<unsigned char>& content)
{
    base::Data data(content.data(), static_cast<int>(content.size()));
    data.writeInt32(data.getsum(base::token::kLevelFileSeed));
    std::vector<unsigned char> file;
    data.getData(file);
    return file;
}

// Splits off the last four bytes and compares them with a sum over the rest: a 100-byte file has
// 96 bytes of content. A file under four bytes leaves content alone, but after a mismatch content
// has already been replaced, so go by the return value.
bool withoutToken(const std::vector<unsigned char>& file, std::vector<unsigned char>& content)
{
    if (file.size() < 4) return false;
    content.assign(file.begin(), file.end() - 4);
    base::Data body(content.data(), static_cast<int>(content.size()));
    // content.size() is also the offset at which the stored sum begins.
    base::Data trailer(file.data() + content.size(), 4);
    return body.getsum(base::token::kLevelFileSeed) == trailer.readInt32();
}

} // namespace tmx_level
