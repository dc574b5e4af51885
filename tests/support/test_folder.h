#pragma once
// A folder of the running test's own, <writable directory>/<suite folder>/<test name>: emptied
// when the test starts and removed when it ends, for code that reads and writes real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/io/file_utils.h"

namespace test_support {

class TestFolder {
public:
    explicit TestFolder(const std::string& suiteFolder)
        : path_(std::filesystem::path(engine::FileUtils::getInstance().getWritablePath()) / suiteFolder /
                ::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace test_support
