// Feeds arbitrary bytes to the two loaders that read what a player, a torn write or the server
// may have left behind: a dictionary buffer and a token-guarded save file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/data.h"
#include "data/dictionary.h"
#include "data/token.h"
#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace {

const std::string& fuzzFolder()
{
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("saved_data_fuzz." + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        engine::FileUtils::getInstance().setWritablePath(path.string() + "/");
        engine::setLogQuiet(true);
        std::atexit([] { std::filesystem::remove_all(engine::FileUtils::getInstance().getWritablePath()); });
        return path.string() + "/";
    }();
    return folder;
}

void writeFile(const std::string& path, const uint8_t* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string& folder = fuzzFolder();
    if (size > 1 << 20) return 0;

    base::Data buffer(bytes, static_cast<int>(size));
    base::Dictionary dictionary;
    dictionary.loadFromData(&buffer);

    // As found on disk (the token check almost always fails), and sealed with a valid token so
    // that the damaged content gets past the check and into the dictionary.
    writeFile(folder + "input", bytes, size);
    base::Data loaded("input", true, base::token::kLevelFileSeed, false, engine::FileKind::Level);
    loaded.readUTF();
    loaded.readLargeData();

    base::Data sealed(bytes, static_cast<int>(size));
    sealed.writeInt32(sealed.getsum(0));
    writeFile(folder + "sealed", sealed.getRaw(), static_cast<size_t>(sealed.getLenght()));
    dictionary.loadFile("sealed", 0);
    return 0;
}
