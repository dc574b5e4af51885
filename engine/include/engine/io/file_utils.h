#pragma once
// Asset lookup and the writable directory. Asset names are relative ("fonts/x.ttf"); they are
// searched in the search paths in order: NORRIK_ASSET_DIR when set, then the folders that belong
// to the executable (assetFoldersBeside). The writable directory is SDL's per-user folder unless
// NORRIK_WRITABLE_DIR names another (tests always set it).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_size_caps.h"

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of an asset, or the name itself when it is absolute and exists; empty when not found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& nameOrPath) const;
    // Whole-file read of an asset name or a full path. Nothing when the file is missing, cannot be
    // read, or is larger than the cap of its kind (which is logged).
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& nameOrPath, FileKind kind) const;
    std::optional<std::string> getStringFromFile(const std::string& nameOrPath, FileKind kind) const;

    // Ends with a '/'; created on first use.
    const std::string& getWritablePath();
    void setWritablePath(const std::string& path);

private:
    FileUtils();
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

// The asset folders of an executable living in executableDir, in the order they are searched:
// "assets" beside it (a build tree), then the installed data folder. Only those that exist.
std::vector<std::string> assetFoldersBeside(const std::string& executableDir);

// Reads a whole file by its full path, refused (and logged) when larger than its kind's cap.
std::optional<std::vector<uint8_t>> readCappedFile(const std::string& path, FileKind kind);

} // namespace engine
