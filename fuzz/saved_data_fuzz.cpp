// Feeds arbitrary bytes to the two loaders that read what a player, a torn write or the server
// may have left behind: a dictionary buffer and a token-guarded save file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/data.h"
#include "data/dictionary.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace {

const std::string& fuzzFolder()
{
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("saved_data_fuzz." + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        engine::FileUtils::getInstance().setWritablePath(path.string() + "/");
        engine::setLogQuiet(true);
        return path.string() + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string& folder = fuzzFolder();
    if (size > 1 << 20) return 0;

    base::Data buffer(bytes, static_cast<int>(size));
    base::Dictionary dictionary;
    dictionary.loadFromData(&buffer);

    FILE* file = std::fopen((folder + "input").c_str(), "wb");
    if (!file) return 0;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
    base::Data loaded("input", true, 20141225, false);
    loaded.readUTF();
    loaded.readLargeData();
    dictionary.loadFile("input", 0);
    return 0;
}
