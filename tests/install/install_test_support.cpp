/*
 * Gives the install tests their temporary folders, file reading, PNG sizes and headless game runs.
 * A run makes its folders below a scratch folder the caller owns, so its screenshot must be read
 * before that folder is destroyed.
 */
#include "install_test_support.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace install_test {

ScratchFolder::ScratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / "norrik-install-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern then holds the real name. On failure the
    // path stays empty, and the destructor removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::string readWholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::optional<std::pair<uint32_t, uint32_t>> pngSize(const fs::path& path)
{
    const std::string bytes = readWholeFile(path);
    // The signature, then the IHDR chunk: length, type, width and height, big-endian.
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes reach just past the height: 8 of signature, then four fields of 4.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto at = [&bytes](std::size_t offset) {
        uint32_t value = 0;
        // The cast stops bytes above 127 from turning negative. Bytes 0, 0, 3, 192 give 3 * 256 +
        // 192 = 960.
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    };
    return std::make_pair(at(16), at(20));
}

HeadlessRun runHeadless(const fs::path& executable, const fs::path& scratch, const std::string& name)
{
    // Folders and screenshot carry the run's name, so two runs can share one scratch folder if
    // their names differ.
    const fs::path workingDir = scratch / (name + "-cwd");
    const fs::path writableDir = scratch / (name + "-home");
    fs::create_directories(workingDir);
    fs::create_directories(writableDir);
    HeadlessRun run;
    run.screenshot = scratch / (name + ".png");
    run.result = runChild({executable.string(), "--headless", "--frames", "60", "--screenshot", run.screenshot.string()},
                          workingDir.string(),
                          currentEnvironment({"NORRIK_ASSET_DIR"}, {{"NORRIK_WRITABLE_DIR", writableDir.string()}}));
    return run;
}

}  // namespace install_test
