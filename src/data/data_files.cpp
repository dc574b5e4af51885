#include "data/data.h"

#include <cstdio>
#include <sys/stat.h>

#include "data/file_store.h"
#include "engine/file_utils.h"
#include "engine/log.h"

// The file side of Data: where files come from and go to is the engine's business (asset
// folders, the writable directory), so it is built with the game and not with the wire code
// the server shares.
namespace base {
namespace {

// A folder opens like a file but its end lies wherever the file system says (on some, near the
// largest offset there is), so only a plain file may be sized and read.
bool isPlainFile(FILE* file)
{
    struct stat info;
    return ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

Data::Data(const std::string& fileName, bool token, int seed, bool fromAssets)
{
    loadFile(fileName, token, seed, fromAssets);
}

void Data::saveFile(const std::string& fileName, bool token, int seed)
{
    if (!buffer_) return;
    if (token) writeInt32(getsum(seed));
    auto path = file_store::writablePathFor(fileName, "saveFile");
    if (!path || !file_store::replaceAtomically(*path, buffer_.get(), static_cast<size_t>(length_))) {
        engine::log("saveFile[%s] fail", fileName.c_str());
        return;
    }
    engine::log("saveFile[%s] %d byte", fileName.c_str(), length_);
}

void Data::loadFile(const std::string& fileName, bool token, int seed, bool fromAssets)
{
    buffer_.reset();
    auto bytes = getFileData(fileName, "rb", fromAssets);
    if (!bytes) {
        resetToEmpty(kDefaultCapacity);
        engine::log("loadFile[%s] fail", fileName.c_str());
        return;
    }
    int size = static_cast<int>(bytes->size());
    resetToEmpty(size);
    writeBytes(bytes->data(), size);
    if (token) {
        // A file too short to hold a trailer cannot pass the check either.
        int stored = readInt32(size - 4);
        length_ = size >= 4 ? size - 4 : 0;
        if (size < 4 || getsum(seed) != stored) {
            length_ = 0;
            engine::log("loadFile[%s] Tokent Error", fileName.c_str());
            return;
        }
    }
    engine::log("loadFile[%s] %d byte", fileName.c_str(), length_);
}

std::optional<std::vector<unsigned char>> getFileData(const std::string& fileName, const char* openMode,
                                                      bool fromAssets)
{
    auto& files = engine::FileUtils::getInstance();
    if (fromAssets) {
        if (!file_store::isAssetName(fileName)) {
            engine::log("getFileData[%s] rejected: not an asset name", fileName.c_str());
            return std::nullopt;
        }
        std::string fullPath = files.fullPathForFilename(fileName);
        if (fullPath.empty()) return std::nullopt;
        return files.getDataFromFile(fullPath);
    }
    auto path = file_store::writablePathFor(fileName, "getFileData");
    if (!path) return std::nullopt;
    FILE* file = std::fopen(path->c_str(), openMode);
    if (file && !isPlainFile(file)) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        engine::log("%s", ("Get data from file(" + *path + ") failed!").c_str());
        return std::nullopt;
    }
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

} // namespace base
