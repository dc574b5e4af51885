#pragma once
// Converts between level files and maps of the Tiled editor (TMX, CSV tile layer), so levels are
// authored in Tiled and any level file can be opened there again.
//
// The TMX side: one tile layer whose tile numbers are our tile ids (tileset "tiles", local id =
// tile id), one object layer whose objects carry the catalogue key as their type (directly, or
// through the type of their tile in the "objects" tileset), and these custom properties:
// "extend_left", "extend_right", "extend_bottom", "extend_top", "link_map", "link_tile_x",
// "link_tile_y", "code". The map property "name" is the map's name. Tiled counts rows from the
// top; the level file from the bottom.
#include <string>
#include <vector>

#include "platformer/catalogue_entry.h"

namespace tmx_level {

struct TmxOutputPaths {
    // Paths of the two tilesets as the written TMX should refer to them.
    std::string tilesTileset;
    std::string objectsTileset;
};

// A TMX file to the level file's content (no token). The error names what is wrong and where.
bool compile(const std::string& tmxPath, const ObjCatalogue& catalogue, std::vector<unsigned char>& content,
             std::string& error);
// Level file content (no token) to TMX text. objectsTilesetPath is read to find each key's tile.
bool decompile(const std::vector<unsigned char>& content, const ObjCatalogue& catalogue,
               const std::string& objectsTilesetPath, const TmxOutputPaths& paths, std::string& tmxText,
               std::string& error);

// The content followed by its big-endian token, as the game reads level files.
std::vector<unsigned char> withToken(const std::vector<unsigned char>& content);
// The content of a level file with its token checked; false when the token does not match.
bool withoutToken(const std::vector<unsigned char>& file, std::vector<unsigned char>& content);

} // namespace tmx_level
