// ctest runs every test in its own process, many side by side. Each process gets its own
// writable directory below the one the runner names, so saves, caches and settings written by
// one test are never read, or deleted, by another running at the same moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/file_utils.h"

namespace {

namespace fs = std::filesystem;

class IsolatedWritableDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* base = std::getenv("NORRIK_WRITABLE_DIR");
        const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "norrik-tests";
        dir_ = root / ("process-" + std::to_string(getpid()));
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_, ec);
        setenv("NORRIK_WRITABLE_DIR", dir_.c_str(), 1);
        engine::FileUtils::getInstance().setWritablePath(dir_.string());
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    fs::path dir_;
};

const ::testing::Environment* const isolatedWritableDir =
    ::testing::AddGlobalTestEnvironment(new IsolatedWritableDir);

} // namespace
