#pragma once
// Helpers for tests that touch the writable directory or check log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "../support/log_lines.h"

namespace test_support {

// Gives each test its own empty writable directory, so tests running side by side never share files.
class WritableDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& files = engine::FileUtils::getInstance();
        savedPath_ = files.getWritablePath();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised test names hold slashes; the folder name must not.
        std::string folder = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(folder.begin(), folder.end(), '/', '_');
        dir_ = std::filesystem::path(savedPath_) / "per-test" / folder;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        files.setWritablePath(dir_.string() + "/");
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance().setWritablePath(savedPath_);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path pathOf(const std::string& name) const { return dir_ / name; }
    std::string readWhole(const std::string& name) const
    {
        std::ifstream in(pathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeWhole(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(pathOf(name), std::ios::binary) << bytes;
    }

    std::string savedPath_;
    std::filesystem::path dir_;
};

} // namespace test_support
