// Packs the game's PNG pictures into one enciphered atlas page and its frame list.
//   atlas_packer (--key K0,K1,K2,K3 | --key-file FILE) --root DIR --plist OUT.plist --texture OUT.pvr.ccz
//                [--list FILE] [PNG ...]
// Each frame is named by its PNG's path below --root ("ResourceCommon/back_noti.png"). The list
// file names one PNG per line. The key's four 32-bit parts may be decimal or 0x-hex.
#include "atlas_layout.h"
#include "atlas_page.h"

#include "engine/render/texture_container.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// parseOptions hands this out only when the key, the root, both outputs and at least one input are
// present; run relies on that and does not check again.
struct Options {
    engine::TextureKey key;
    // No key value could mark a missing key, so a flag records that one was parsed.
    bool hasKey = false;
    std::filesystem::path root;
    std::filesystem::path plistPath;
    std::filesystem::path texturePath;
    // Bare arguments and list entries in the order they were given, which is also the order of the
    // frames in the plist.
    std::vector<std::filesystem::path> inputs;
};

// Needs four non-empty parts. Base 0 lets strtoull recognise the 0x prefix, and it also reads a
// leading 0 as octal, so 010 is 8. On failure the key may already be partly overwritten, so the
// caller has to drop it.
bool parseKey(const std::string& text, engine::TextureKey& key)
{
    std::stringstream stream(text);
    std::string part;
    int count = 0;
    while (std::getline(stream, part, ',')) {
        // Checked before the store, so a fifth part is refused instead of being written behind the
        // fourth.
        if (count == 4 || part.empty()) return false;
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success. Values that fit 64
        // bits but not 32, such as 4294967296, are caught by the range test.
        errno = 0;
        const unsigned long long value = std::strtoull(part.c_str(), &end, 0);
        if (errno != 0 || *end != '\0' || value > 0xffffffffull) return false;
        key.parts[count++] = static_cast<uint32_t>(value);
    }
    return count == 4;
}

// Appends to the inputs already collected. An empty list still counts as read; parseOptions
// notices at the end if there are no inputs at all.
bool readList(const std::filesystem::path& listPath, std::vector<std::filesystem::path>& inputs)
{
    std::ifstream in(listPath);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // A list with Windows line ends keeps the carriage return where the stream does not
        // translate it, and it would become part of the file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) inputs.emplace_back(line);
    }
    return true;
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A known option in last place has no value, so it fails its own branch and falls through
        // to the error for arguments that begin with two dashes.
        const bool hasValue = i + 1 < argc;
        if (arg == "--key" && hasValue) {
            if (!parseKey(argv[++i], options.key)) {
                std::fprintf(stderr, "atlas_packer: the key must be four 32-bit numbers separated by commas\n");
                return std::nullopt;
            }
            options.hasKey = true;
        } else if (arg == "--key-file" && hasValue) {
            std::ifstream in(argv[++i]);
            std::string text;
            // Only the first line of the key file is read. The index has already moved on to the
            // file name, so the message can print it.
            if (!std::getline(in, text) || !parseKey(text, options.key)) {
                std::fprintf(stderr, "atlas_packer: the key file %s must hold four 32-bit numbers separated by commas\n",
                             argv[i]);
                return std::nullopt;
            }
            options.hasKey = true;
        } else if (arg == "--root" && hasValue) {
            options.root = argv[++i];
        } else if (arg == "--plist" && hasValue) {
            options.plistPath = argv[++i];
        } else if (arg == "--texture" && hasValue) {
            options.texturePath = argv[++i];
        } else if (arg == "--list" && hasValue) {
            if (!readList(argv[++i], options.inputs)) {
                std::fprintf(stderr, "atlas_packer: cannot read the list %s\n", argv[i]);
                return std::nullopt;
            }
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "atlas_packer: unknown or incomplete option %s\n", arg.c_str());
            return std::nullopt;
        } else {
            // A picture whose name begins with two dashes cannot be given here, but it can be
            // named in a list file.
            options.inputs.emplace_back(arg);
        }
    }
    if (!options.hasKey || options.root.empty() || options.plistPath.empty() || options.texturePath.empty() ||
        options.inputs.empty()) {
        std::fprintf(stderr, "usage: atlas_packer (--key K0,K1,K2,K3 | --key-file FILE) --root DIR --plist OUT --texture OUT "
                             "[--list FILE] [PNG ...]\n");
        return std::nullopt;
    }
    return options;
}

std::optional<atlas::Picture> loadPicture(const std::filesystem::path& path, const std::filesystem::path& root)
{
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        std::fprintf(stderr, "atlas_packer: cannot load %s: %s\n", path.string().c_str(), IMG_GetError());
        return std::nullopt;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any machine. The result is a new
    // surface, so the loaded one can be freed right away.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        std::fprintf(stderr, "atlas_packer: cannot convert %s: %s\n", path.string().c_str(), SDL_GetError());
        return std::nullopt;
    }
    atlas::Picture picture;
    std::error_code ignored;
    // Both paths are made absolute and cleaned as text, so spelling does not matter: with root
    // art, the file art/ui/../a.png becomes frame a.png. Symbolic links are not followed.
    const auto absolutePath = std::filesystem::absolute(path, ignored).lexically_normal();
    const auto absoluteRoot = std::filesystem::absolute(root, ignored).lexically_normal();
    picture.frameName = absolutePath.lexically_relative(absoluteRoot).generic_string();
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    // Copied row by row because a surface's pitch can be larger than width * 4, while the picture
    // is stored without gaps.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy_n(row, static_cast<size_t>(rgba->w) * 4, picture.rgba.begin() + static_cast<size_t>(y) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    // The relative path is empty when the two share no base, "." for the root itself and starts
    // with ".." outside it. The surface is already freed, so returning here leaks nothing.
    if (picture.frameName.empty() || picture.frameName == "." || picture.frameName.rfind("..", 0) == 0) {
        std::fprintf(stderr, "atlas_packer: %s is not below the root folder\n", path.string().c_str());
        return std::nullopt;
    }
    return picture;
}

bool writeFile(const std::filesystem::path& path, const void* data, size_t size)
{
    std::error_code ignored;
    // A failure here needs no report of its own: without the folder the file cannot be opened, and
    // the check below catches that.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the check, so that an error in the final flush is noticed as well as a failed
    // open or write.
    out.close();
    if (!out) {
        std::fprintf(stderr, "atlas_packer: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// Everything is loaded, placed and encoded before the first write, so a bad picture or a page that
// does not fit leaves earlier outputs as they were.
int run(const Options& options)
{
    std::vector<atlas::Picture> pictures;
    std::vector<atlas::ItemSize> sizes;
    for (const auto& input : options.inputs) {
        auto picture = loadPicture(input, options.root);
        if (!picture) return 1;
        // The same picture can come in twice, through the list and the command line or under two
        // spellings, and would give the plist two entries with one key.
        for (const atlas::Picture& earlier : pictures) {
            if (earlier.frameName == picture->frameName) {
                std::fprintf(stderr, "atlas_packer: frame %s given twice\n", picture->frameName.c_str());
                return 1;
            }
        }
        // Both vectors grow together, because placement i belongs to picture i from here on.
        sizes.push_back({picture->width, picture->height});
        pictures.push_back(std::move(*picture));
    }
    // Uses the default limits; the message below repeats their 4096 and has to change with them.
    const auto layout = atlas::layoutPage(sizes);
    if (!layout) {
        std::fprintf(stderr, "atlas_packer: the pictures do not fit on one 4096 x 4096 page\n");
        return 1;
    }
    const auto container = engine::encodeTextureContainer(atlas::composePage(pictures, *layout), options.key);
    if (container.empty()) return 1;
    // Only the file name goes into the plist: out/ui.pvr.ccz is recorded as ui.pvr.ccz.
    const std::string plist = atlas::frameList(pictures, *layout, options.texturePath.filename().string());
    // The texture goes first, and if it fails the plist is not written.
    if (!writeFile(options.texturePath, container.data(), container.size()) ||
        !writeFile(options.plistPath, plist.data(), plist.size()))
        return 1;
    std::printf("atlas_packer: %zu frames on a %d x %d page\n", pictures.size(), layout->width, layout->height);
    return 0;
}

} // namespace

// Exits with 2 for a bad command line, 1 for a failure in the work and 0 when both files are
// written.
int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) return 2;
    // IMG_Init returns the formats that are ready; with only PNG requested, 0 means it is missing.
    if (IMG_Init(IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "atlas_packer: PNG support missing: %s\n", IMG_GetError());
        return 1;
    }
    const int status = run(*options);
    IMG_Quit();
    return status;
}
