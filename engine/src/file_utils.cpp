/*
 * Finds and reads asset files, and chooses the folder the program writes to. A relative name is
 * tried against the search paths in order and the first regular file wins, so an earlier folder
 * shadows a later one. Existence checks and reads share that lookup. The writable folder is kept
 * apart from the search paths and is chosen on first use unless it was set before.
 */
#include "engine/file_utils.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool isRegularFile(const std::string& path)
{
    // With an error code the query does not throw; a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string defaultWritablePath()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("NORRIK_WRITABLE_DIR"); dir && *dir) return dir;
    if (char* pref = SDL_GetPrefPath("norrik", "norrik")) {
        // SDL allocated the string, so it is copied before being handed back to SDL_free.
        std::string path = pref;
        SDL_free(pref);
        return path;
    }
    // Saving into the working directory beats losing the player's progress.
    log("FileUtils: no per-user folder (%s), writing to the working directory", SDL_GetError());
    return "./";
}

} // namespace

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils()
{
    // The environment override comes first so that tests and tools can shadow the packaged
    // assets without touching the folder next to the executable.
    if (const char* dir = std::getenv("NORRIK_ASSET_DIR"); dir && *dir) addSearchPath(dir);
    if (char* base = SDL_GetBasePath()) {
        // The base path already ends with a separator, so the folder name is appended directly.
        addSearchPath(std::string(base) + "assets");
        SDL_free(base);
    }
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    if (path.empty()) return;
    std::string dir = withTrailingSlash(path);
    // A folder already listed keeps its place, even when front is set. The comparison is textual
    // after the slash is added: "a" and "a/" are the same, "./a" is another entry.
    for (const auto& existing : searchPaths_)
        if (existing == dir) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), dir);
    else
        searchPaths_.push_back(dir);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    // Also drops the folders the constructor added; a caller that wants them must list them again.
    searchPaths_.clear();
    for (const auto& path : paths) addSearchPath(path);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    if (name.empty()) return {};
    // An absolute path skips the search folders but must still name a regular file.
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const
{
    return !fullPathForFilename(nameOrPath).empty();
}

// Returns nullopt when the file is not found, cannot be opened or fails while being read. An empty
// file gives an empty vector, so the two cases can be told apart.
std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& nameOrPath) const
{
    std::string path = fullPathForFilename(nameOrPath);
    if (path.empty()) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error, so the stream is asked before it is closed.
    // A partial read is discarded.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& nameOrPath) const
{
    auto bytes = getDataFromFile(nameOrPath);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

const std::string& FileUtils::getWritablePath()
{
    // Empty means not chosen yet. setWritablePath turns an empty argument into "./", so the choice
    // is made only once.
    if (writablePath_.empty()) setWritablePath(defaultWritablePath());
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path)
{
    writablePath_ = withTrailingSlash(path.empty() ? std::string(".") : path);
    std::error_code ec;
    std::filesystem::create_directories(writablePath_, ec);
    // A failure is only logged; the path stays set.
    if (ec) log("FileUtils: cannot create writable directory %s: %s", writablePath_.c_str(), ec.message().c_str());
}

} // namespace engine
