// The remembered password's store when the desktop has no keyring.
#include "services/credential_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/io/file_utils.h"
#include "engine/io/user_default.h"

namespace {

// Checks that the fallback store gives a secret back during the run and leaves no plain copy of it
// on disk. The test saves two keys and flushes the user defaults, then anyFileHolds reads the
// regular files under the writable folder as raw bytes and looks for the secret's text. A folder
// that does not exist counts as holding nothing.
bool anyFileHolds(const std::filesystem::path& folder, const std::string& text)
{
    if (!std::filesystem::exists(folder)) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(CredentialStoreTest, TheDesktopStoreKeepsASecretForTheRunWithoutWritingIt)
{
    CredentialStore::install(nullptr);
    CredentialStore& store = CredentialStore::shared();
    EXPECT_FALSE(store.load("pass").has_value());
    ASSERT_TRUE(store.save("pass", "Sleigh-Bells-42"));
    ASSERT_TRUE(store.save("other", "x"));
    // Flushed before the search, so that a secret kept in the user defaults would already be in a
    // file.
    engine::UserDefault::getInstance().flush();
    EXPECT_EQ(CredentialStore::shared().load("pass").value_or(""), "Sleigh-Bells-42");
    EXPECT_FALSE(anyFileHolds(engine::FileUtils::getInstance().getWritablePath(), "Sleigh-Bells-42"));

    store.remove("pass");
    EXPECT_FALSE(store.load("pass").has_value());
    EXPECT_EQ(store.load("other").value_or(""), "x");
    // A new store replaces the one behind the reference above, so the last check asks shared()
    // again.
    CredentialStore::install(nullptr);
    EXPECT_FALSE(CredentialStore::shared().load("other").has_value()) << "a fresh store remembers nothing";
}

} // namespace
