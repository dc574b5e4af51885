#include "data/data.h"

#include "data/file_store.h"
#include "engine/io/file_utils.h"
#include "engine/log.h"

// The file side of Data: where files come from and go to is the engine's business (asset
// folders, the writable directory), so it is built with the game and not with the wire code
// the server shares.
namespace base {

Data::Data(const std::string& fileName, bool token, int seed, bool fromAssets, engine::FileKind kind)
{
    loadFile(fileName, token, seed, fromAssets, kind);
}

bool Data::saveFile(const std::string& fileName, bool token, int seed, std::string* reason)
{
    if (!buffer_) return false;
    if (token) writeInt32(getsum(seed));
    auto path = file_store::writablePathFor(fileName, "saveFile");
    if (!path) {
        engine::log("saveFile[%s] fail", fileName.c_str());
        if (reason) *reason = "not a plain file name";
        return false;
    }
    std::string why;
    if (!file_store::replaceAtomically(*path, buffer_.get(), static_cast<size_t>(length_), &why)) {
        engine::log("saveFile[%s] fail: %s", fileName.c_str(), why.c_str());
        if (reason) *reason = why;
        return false;
    }
    engine::log("saveFile[%s] %d byte", fileName.c_str(), length_);
    return true;
}

void Data::loadFile(const std::string& fileName, bool token, int seed, bool fromAssets, engine::FileKind kind)
{
    buffer_.reset();
    auto bytes = getFileData(fileName, "rb", fromAssets, kind);
    if (!bytes) {
        resetToEmpty(kDefaultCapacity);
        // Kept word for word: the log is searched for this line when a save or level does not load.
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
                                                      bool fromAssets, engine::FileKind kind)
{
    auto& files = engine::FileUtils::getInstance();
    if (fromAssets) {
        if (!file_store::isAssetName(fileName)) {
            engine::log("getFileData[%s] rejected: not an asset name", fileName.c_str());
            return std::nullopt;
        }
        std::string fullPath = files.fullPathForFilename(fileName);
        if (fullPath.empty()) return std::nullopt;
        return files.getDataFromFile(fullPath, kind);
    }
    auto path = file_store::writablePathFor(fileName, "getFileData");
    if (!path) return std::nullopt;
    // Only binary reads exist; the mode is kept for the callers that name it.
    (void)openMode;
    auto bytes = engine::readCappedFile(*path, kind);
    if (!bytes) engine::log("%s", ("Get data from file(" + *path + ") failed!").c_str());
    return bytes;
}

} // namespace base
