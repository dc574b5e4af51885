// Round progress in the local "offline" file: saving, loading and unreadable files kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../data/test_support.h"
#include "core/native_adapter.h"
#include "core/native_bridge.h"
#include "data/dictionary.h"
#include "menus/progress_store.h"

namespace {

// Saves progress through one LocalProgressStore and loads it through another, with the file
// spoiled or the device id changed in between. The file can be read only under the id it was
// written with, so the fixture sets a known id first and changes it by sending the platform's
// answer over the bridge. A load always yields a dictionary; what differs is whether it is empty
// and whether the old file was moved aside.
class LocalProgressStoreTest : public test_support::WritableDirTest {
protected:
    void SetUp() override
    {
        WritableDirTest::SetUp();
        setDeviceId("device-A");
    }
    // The platform's answer to the device id request, as it arrives over the bridge.
    static void setDeviceId(const std::string& id)
    {
        // Asking for the adapter first makes sure it exists before the message arrives that it
        // takes the id from.
        NativeAdapter::sharedNativeAdapter();
        // The id is pasted into the JSON as it is, so it must hold no quotes or backslashes.
        NativeBridge::sharedNativeBridge()->receiveFromPlatform(
            R"({"calling_method_name":"respond_get_device_id","calling_method_params":{"Device_ID":")" + id +
            R"("}})");
        ASSERT_EQ(NativeAdapter::sharedNativeAdapter()->getDeviceId(), id);
    }
    static std::unique_ptr<base::Dictionary> load(LocalProgressStore& store)
    {
        std::unique_ptr<base::Dictionary> loaded;
        // The local store calls back before load returns; the lambda writes to a local variable
        // and relies on that.
        store.load([&](std::unique_ptr<base::Dictionary> d) { loaded = std::move(d); });
        return loaded;
    }
    void saveSome()
    {
        base::Dictionary progress;
        progress.setIntegerForKey("ver", 3);
        progress.setIntegerForKey("unlock", 6);
        progress.setLongForKey("round_5", 4321);
        LocalProgressStore store;
        store.save(progress);
    }
    enum class Spoil { kMissing, kOneByteChanged, kCutShort, kOtherDevice };
    void spoilSave(Spoil spoil)
    {
        std::string bytes = readWhole("offline");
        // More than 8 bytes are needed so that the middle byte exists and cutting off three still
        // leaves a file with content.
        ASSERT_GT(bytes.size(), 8u);
        switch (spoil) {
        case Spoil::kMissing: std::filesystem::remove(pathOf("offline")); break;
        case Spoil::kOneByteChanged:
            // Flipping one bit always gives a different byte, 0x41 becoming 0x51 for example,
            // while the length stays the same.
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
            writeWhole("offline", bytes);
            break;
        case Spoil::kCutShort: writeWhole("offline", bytes.substr(0, bytes.size() - 3)); break;
        // The file is left as it was; only the id it would be read with changes.
        case Spoil::kOtherDevice: setDeviceId("device-B"); break;
        }
    }
    test_support::LogLines logs;
};

TEST_F(LocalProgressStoreTest, WhatIsSavedLoadsBackFromTheOfflineFile)
{
    saveSome();
    EXPECT_FALSE(readWhole("offline").empty());
    LocalProgressStore store;
    auto loaded = load(store);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getIntegerForKey("ver", -1), 3);
    EXPECT_EQ(loaded->getIntegerForKey("unlock", -1), 6);
    EXPECT_EQ(loaded->getLongForKey("round_5", 0), 4321);
}

TEST_F(LocalProgressStoreTest, AMissingDamagedOrForeignFileReadsAsNoProgress)
{
    for (Spoil spoil : {Spoil::kMissing, Spoil::kOneByteChanged, Spoil::kCutShort, Spoil::kOtherDevice}) {
        SCOPED_TRACE(static_cast<int>(spoil));
        // The id is set again in each round, because kOtherDevice leaves "device-B" behind.
        setDeviceId("device-A");
        saveSome();
        spoilSave(spoil);
        LocalProgressStore store;
        auto loaded = load(store);
        ASSERT_NE(loaded, nullptr) << "the map always gets a dictionary";
        EXPECT_EQ(loaded->getIntegerCount() + loaded->getLongCount() + loaded->getStringCount(), 0u);
    }
}

TEST_F(LocalProgressStoreTest, SavesWithTheSeedItLoadedWith)
{
    // The device id may arrive while the map is open; what the map saves must stay readable
    // under the id it was read with.
    saveSome();
    LocalProgressStore store;
    auto loaded = load(store);
    // The id changes between this store's load and its save, and the save still has to use the one
    // from the load.
    setDeviceId("device-B");
    loaded->setIntegerForKey("unlock", 7);
    store.save(*loaded);

    setDeviceId("device-A");
    LocalProgressStore again;
    // Had the save used "device-B", the file would be unreadable here and the fallback of -1 would
    // come back.
    EXPECT_EQ(load(again)->getIntegerForKey("unlock", -1), 7);
}

TEST_F(LocalProgressStoreTest, AnUnreadableSaveIsKeptAsideAndNeverSavedOver)
{
    // kMissing is left out, since without a file there is nothing to keep aside.
    for (Spoil spoil : {Spoil::kOneByteChanged, Spoil::kCutShort, Spoil::kOtherDevice}) {
        SCOPED_TRACE(static_cast<int>(spoil));
        setDeviceId("device-A");
        saveSome();
        spoilSave(spoil);
        // Read after the spoiling and before the load, because the load moves the file away.
        const std::string unreadable = readWhole("offline");
        logs.clear();
        LocalProgressStore store;
        auto loaded = load(store);
        EXPECT_TRUE(logs.contains("Your saved progress could not be read. It was kept aside; new progress starts empty."));
        loaded->setIntegerForKey("unlock", 1);
        store.save(*loaded);
        EXPECT_EQ(readWhole("offline.unreadable"), unreadable);
        EXPECT_NE(readWhole("offline"), unreadable);
        // With this copy still there, the next round's file would be kept under a numbered name
        // and the comparison would read the old one.
        std::filesystem::remove(pathOf("offline.unreadable"));
    }
}

TEST_F(LocalProgressStoreTest, ASecondUnreadableSaveDoesNotReplaceTheFirstOneKeptAside)
{
    // Neither text is a valid save, so loading "offline" has to keep it aside while the first name
    // is already taken.
    writeWhole("offline.unreadable", "first");
    writeWhole("offline", "second");
    LocalProgressStore store;
    load(store);
    EXPECT_EQ(readWhole("offline.unreadable"), "first");
    EXPECT_EQ(readWhole("offline.unreadable.2"), "second");
    // The file is moved, not copied, so nothing is left under the old name.
    EXPECT_FALSE(std::filesystem::exists(pathOf("offline")));
}

TEST_F(LocalProgressStoreTest, AFailedSaveTellsThePlayerWhy)
{
    // A folder where the save's temporary file goes: opening it for writing fails.
    std::filesystem::create_directory(pathOf("offline.saving"));
    saveSome();
    // "Is a directory" is the system's own text for opening a folder for writing. The same reason
    // appears twice, once for the file and once in the message to the player.
    EXPECT_TRUE(logs.contains("saveFile[offline] fail: open: Is a directory"));
    EXPECT_TRUE(logs.contains("Your progress could not be saved: open: Is a directory"));
}

} // namespace
