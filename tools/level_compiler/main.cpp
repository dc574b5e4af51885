// level_compiler: Tiled maps to level files and back.
//
//   level_compiler compile <map.tmx> <level file> --catalogue <list_obj_tile.json>
//   level_compiler decompile <level file> <map.tmx> --catalogue <list_obj_tile.json> --tilesets <dir>
//
// decompile refers to <dir>/tiles.tsx and <dir>/objects.tsx relative to the written map, so the
// result opens in Tiled with the same tilesets as the level sources.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.h"
#include "platformer/tmx_level.h"

namespace {

// False means the file could not be opened. An empty file still succeeds and leaves bytes empty,
// so judging the content is up to the caller.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Replaces whatever the file held. A failed open needs no test of its own: the stream stays failed
// through the write, and the conversion to bool reports it.
bool writeFile(const std::string& path, const void* bytes, size_t count)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    return static_cast<bool>(out);
}

// Returns the exit status so that main can pass it straight on; 2 sets it apart from the 1 given
// for a failed conversion or write.
int usage()
{
    std::fprintf(stderr,
                 "usage: level_compiler compile <map.tmx> <level> --catalogue <json>\n"
                 "       level_compiler decompile <level> <map.tmx> --catalogue <json> --tilesets <dir>\n");
    return 2;
}

// Answers the argument after the first match of name, or an empty string when the option is absent
// or stands last with no value.
std::string option(int argc, char** argv, const std::string& name)
{
    // Starts past the mode and the two paths; with argc 8, i runs from 4 to 6, so argv[i + 1]
    // stays in range.
    for (int i = 4; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) return usage();
    std::string mode = argv[1];
    std::string input = argv[2];
    std::string output = argv[3];
    std::string cataloguePath = option(argc, argv, "--catalogue");
    std::vector<unsigned char> catalogueText;
    if (cataloguePath.empty() || !readFile(cataloguePath, catalogueText)) {
        std::fprintf(stderr, "level_compiler: cannot read the catalogue '%s'\n", cataloguePath.c_str());
        return 1;
    }
    auto catalogue = ObjCatalogue::parse(std::string(catalogueText.begin(), catalogueText.end()));
    if (!catalogue) {
        std::fprintf(stderr, "level_compiler: %s is not a JSON object\n", cataloguePath.c_str());
        return 1;
    }
    engine::setLogQuiet(true);
    std::string error;
    if (mode == "compile") {
        std::vector<unsigned char> content;
        if (!tmx_level::compile(input, *catalogue, content, error)) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        std::vector<unsigned char> file = tmx_level::withToken(content);
        if (!writeFile(output, file.data(), file.size())) {
            std::fprintf(stderr, "level_compiler: cannot write %s\n", output.c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "decompile") {
        std::string tilesets = option(argc, argv, "--tilesets");
        std::vector<unsigned char> file, content;
        if (tilesets.empty() || !readFile(input, file)) return usage();
        if (!tmx_level::withoutToken(file, content)) {
            std::fprintf(stderr, "%s: the token does not match; not a level file\n", input.c_str());
            return 1;
        }
        namespace fs = std::filesystem;
        // Made absolute first because a bare "map.tmx" has an empty parent path; from /work it
        // becomes /work/map.tmx, giving /work.
        fs::path outDir = fs::absolute(fs::path(output)).parent_path();
        fs::path setDir = fs::absolute(fs::path(tilesets));
        // For a map in /work/maps and tilesets in /work/sets, this gives "../sets/tiles.tsx".
        tmx_level::TmxOutputPaths paths{fs::relative(setDir / "tiles.tsx", outDir).string(),
                                        fs::relative(setDir / "objects.tsx", outDir).string()};
        std::string tmx;
        if (!tmx_level::decompile(content, *catalogue, (setDir / "objects.tsx").string(), paths, tmx, error)) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        // Reached only after a successful conversion, so a failed one leaves an existing map
        // untouched.
        if (!writeFile(output, tmx.data(), tmx.size())) {
            std::fprintf(stderr, "level_compiler: cannot write %s\n", output.c_str());
            return 1;
        }
        return 0;
    }
    // An unknown mode gets here only once the catalogue has loaded.
    return usage();
}
