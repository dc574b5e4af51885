/*
 * Reads and writes the progress file with a seed made from the device id, and guards a file it
 * could not read. load fixes the seed in fileSeed_ and hands over a dictionary before it returns;
 * if no data came out, keepUnreadableSaveAside first renames the file or, failing that, sets
 * keepOffFile_. save obeys that flag and then writes with the same seed.
 */
#include "menus/progress_store.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "controller/game_controller.h"
#include "core/native_adapter.h"
#include "core/utilities.h"
#include "data/data.h"
#include "data/dictionary.h"
#include "data/file_store.h"
#include "engine/log.h"

namespace {

// The player loses something here, so the notice is shown as well as logged.
void tellPlayer(const std::string& text)
{
    // The text goes in as an argument of "%s", so a percent sign in it is not taken for a format.
    if (GameController* controller = GameController::getInstance()) controller->pushLogError("%s", text.c_str());
    else
        engine::log("%s", text.c_str());
}

} // namespace

int32_t LocalProgressStore::currentFileSeed()
{
    return Utilities::getHashCodeByString(NativeAdapter::sharedNativeAdapter()->getDeviceId());
}

void LocalProgressStore::load(Loaded done)
{
    fileSeed_ = currentFileSeed();
    seeded_ = true;
    auto progress = std::make_unique<base::Dictionary>();
    auto data = engine::makeRef<base::Data>(kFileName, true, fileSeed_, false, engine::FileKind::Save);
    // A length of 0 stands for a missing file as well as an unreadable one;
    // keepUnreadableSaveAside tells them apart.
    if (data->getLenght() > 0)
        progress->loadFromData(data.get());
    else
        keepUnreadableSaveAside();
    done(std::move(progress));
}

void LocalProgressStore::keepUnreadableSaveAside()
{
    auto path = base::file_store::writablePathFor(kFileName, "LocalProgressStore");
    std::error_code ec;
    // No file is the normal first start, so the player is told nothing.
    if (!path || !std::filesystem::exists(*path, ec)) return;
    // A damaged file, or one sealed under another device id, may still be mended by hand or by
    // the right id coming back; the next save must not write over it.
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string aside = *path + kUnreadableSuffix + (attempt > 1 ? "." + std::to_string(attempt) : "");
        // A rename can replace an existing target, so a name already taken is skipped and older
        // rescued files survive.
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(*path, aside, ec);
        if (ec) break;
        // Skipping the length of the path logs just the added suffix, without the directory.
        engine::log("LocalProgressStore: unreadable progress kept as %s%s", kFileName, aside.c_str() + path->size());
        tellPlayer("Your saved progress could not be read. It was kept aside; new progress starts empty.");
        return;
    }
    // Reached when the rename fails or all 99 names are taken. Nothing here resets the flag, so
    // this store stops saving for good.
    keepOffFile_ = true;
    tellPlayer("Your saved progress could not be read and could not be kept aside, so nothing will be saved.");
}

void LocalProgressStore::save(const base::Dictionary& progress)
{
    if (keepOffFile_) {
        engine::log("LocalProgressStore: not saved over progress that could not be read");
        return;
    }
    // A save without an earlier load picks its seed here and keeps it.
    if (!seeded_) {
        fileSeed_ = currentFileSeed();
        seeded_ = true;
    }
    std::string reason;
    if (!progress.saveFile(kFileName, fileSeed_, &reason)) tellPlayer("Your progress could not be saved: " + reason);
}
