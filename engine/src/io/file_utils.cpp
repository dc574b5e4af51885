#include "engine/io/file_utils.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>

#include "engine/log.h"
#include "platform/runtime.h"

namespace engine {
namespace {

std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string defaultWritablePath()
{
    if (const char* dir = std::getenv("NORRIK_WRITABLE_DIR"); dir && *dir) return dir;
    if (char* pref = SDL_GetPrefPath("norrik", "norrik")) {
        std::string path = pref;
        SDL_free(pref);
        return path;
    }
    // Saving into the working directory beats losing the player's progress.
    log("FileUtils: no per-user folder (%s), writing to the working directory", SDL_GetError());
    return "./";
}

bool isFolder(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

std::vector<std::string> assetFoldersBeside(const std::string& executableDir)
{
    // A build tree keeps its assets next to the executable; an installed game keeps them in
    // the data folder, reached from bin/ by the path the install rules were configured with,
    // so a copy installed under any prefix finds its own assets and not another's.
    const std::filesystem::path dir(executableDir);
    std::vector<std::string> folders;
    for (const auto& candidate : {dir / "assets", dir / NORRIK_INSTALLED_ASSET_DIR})
        if (isFolder(candidate)) folders.push_back(candidate.lexically_normal().string());
    return folders;
}

std::optional<std::vector<uint8_t>> readCappedFile(const std::string& path, FileKind kind)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    const uint64_t cap = maxFileBytes(kind);
    // A folder opens like a file but its end lies wherever the file system says (on some, near
    // the largest offset there is), so only a plain file may be sized and read.
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return std::nullopt;
    }
    if (static_cast<uint64_t>(info.st_size) > cap) {
        std::fclose(file);
        log("FileUtils: refused %s \"%s\": %llu bytes, more than the %llu allowed", fileKindName(kind),
            path.c_str(), static_cast<unsigned long long>(info.st_size), static_cast<unsigned long long>(cap));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[16384];
    size_t n = 0;
    bool tooLong = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // The file may grow while it is read; the cap holds for what is read, not what was sized.
        if (bytes.size() + n > cap) {
            tooLong = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLong) {
        log("FileUtils: refused %s \"%s\": it grew past the %llu bytes allowed", fileKindName(kind), path.c_str(),
            static_cast<unsigned long long>(cap));
        return std::nullopt;
    }
    if (failed) return std::nullopt;
    return bytes;
}

FileUtils& FileUtils::getInstance()
{
    auto& files = Runtime::current().files;
    if (!files) files.reset(new FileUtils());
    return *files;
}

FileUtils::FileUtils()
{
    // The environment override comes first so that tests and tools can shadow the packaged
    // assets without touching the folder next to the executable.
    if (const char* dir = std::getenv("NORRIK_ASSET_DIR"); dir && *dir) addSearchPath(dir);
    // SDL reads the executable's own path (through symbolic links), never the working
    // directory, so the game starts the same from a desktop menu as from its build folder.
    if (char* base = SDL_GetBasePath()) {
        for (const auto& folder : assetFoldersBeside(base)) addSearchPath(folder);
        SDL_free(base);
    }
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    if (path.empty()) return;
    std::string dir = withTrailingSlash(path);
    for (const auto& existing : searchPaths_)
        if (existing == dir) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), dir);
    else
        searchPaths_.push_back(dir);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    searchPaths_.clear();
    for (const auto& path : paths) addSearchPath(path);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    if (name.empty()) return {};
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

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& nameOrPath, FileKind kind) const
{
    std::string path = fullPathForFilename(nameOrPath);
    if (path.empty()) return std::nullopt;
    return readCappedFile(path, kind);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& nameOrPath, FileKind kind) const
{
    auto bytes = getDataFromFile(nameOrPath, kind);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

const std::string& FileUtils::getWritablePath()
{
    if (writablePath_.empty()) setWritablePath(defaultWritablePath());
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path)
{
    writablePath_ = withTrailingSlash(path.empty() ? std::string(".") : path);
    std::error_code ec;
    std::filesystem::create_directories(writablePath_, ec);
    if (ec) log("FileUtils: cannot create writable directory %s: %s", writablePath_.c_str(), ec.message().c_str());
}

} // namespace engine
