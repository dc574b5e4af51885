#pragma once
// What the install tests share: a scratch folder of their own, the size a PNG says it has, and
// a headless run of a game executable that writes one screenshot.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "child_process.h"

namespace install_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary one, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readWholeFile(const fs::path& path);

// Width and height from the PNG header; nothing when the file is no PNG.
std::optional<std::pair<uint32_t, uint32_t>> pngSize(const fs::path& path);

// Starts executable headless for 60 frames in an empty working folder below scratch, with a
// writable folder of its own and without NORRIK_ASSET_DIR, so it has only its own location to
// find its assets from. The screenshot goes to scratch/<name>.png.
struct HeadlessRun {
    ChildResult result;
    fs::path screenshot;
};
HeadlessRun runHeadless(const fs::path& executable, const fs::path& scratch, const std::string& name);

}  // namespace install_test
