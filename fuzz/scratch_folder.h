#pragma once
// A folder of the fuzzer's own, made once per process and removed at exit, for readers that
// only take a path; it becomes the writable directory, so nothing reaches a real save.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace fuzz_support {

inline const std::string& scratchFolder(const char* targetName)
{
    static const std::string folder = [targetName] {
        auto path = std::filesystem::temp_directory_path() /
                    (std::string(targetName) + "." + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        engine::FileUtils::getInstance().setWritablePath(path.string() + "/");
        engine::setLogQuiet(true);
        std::atexit([] { std::filesystem::remove_all(engine::FileUtils::getInstance().getWritablePath()); });
        return path.string() + "/";
    }();
    return folder;
}

inline void writeFile(const std::string& path, const uint8_t* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

} // namespace fuzz_support
