// Feeds arbitrary text, as a Tiled map, to the level compiler against the game's own catalogue
// and tilesets: a map it compiles must be a level file the game loads.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/data.h"
#include "platformer/catalogue_entry.h"
#include "platformer/map_data.h"
#include "platformer/tmx_level.h"
#include "scratch_folder.h"

namespace {

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scratch folder laid out as levels/ is, so that the maps' tileset references resolve.
const std::string& mapFolder()
{
    static const std::string folder = [] {
        const std::string scratch = fuzz_support::scratchFolder("tmx_compiler_fuzz");
        const std::filesystem::path sources = NORRIK_SOURCE_DIR;
        std::filesystem::create_directories(scratch + "tilesets");
        for (const char* name : {"tiles.tsx", "objects.tsx"})
            std::filesystem::copy_file(sources / "levels/tilesets" / name, scratch + "tilesets/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        return scratch;
    }();
    return folder;
}

const ObjCatalogue& catalogue()
{
    static const ObjCatalogue instance =
        *ObjCatalogue::parse(readText(std::filesystem::path(NORRIK_SOURCE_DIR) / "assets/files/mapeditor/list_obj_tile.json"));
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string path = mapFolder() + "map.tmx";
    fuzz_support::writeFile(path, bytes, size);
    std::vector<unsigned char> content;
    std::string error;
    if (!tmx_level::compile(path, catalogue(), content, error)) return 0;
    base::Data level(content.data(), static_cast<int>(content.size()));
    auto map = engine::makeRef<MapData>();
    if (!map->loadData2(&level, catalogue())) __builtin_trap();
    return 0;
}
