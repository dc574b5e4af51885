#pragma once
// Where the round map keeps the player's progress. The local file is the store for offline play;
// a logged-in account keeps the progress with its service instead, behind the same two calls.
#include <cstdint>
#include <functional>
#include <memory>

namespace base {
class Dictionary;
}

class ProgressStore {
public:
    using Loaded = std::function<void(std::unique_ptr<base::Dictionary> progress)>;

    virtual ~ProgressStore() = default;
    // Hands over the saved progress, at once or later on the main thread; an empty dictionary when
    // there is none or it cannot be used. A store never calls back once it has been destroyed.
    virtual void load(Loaded done) = 0;
    virtual void save(const base::Dictionary& progress) = 0;
};

// The file "offline" in the writable directory. Its token seed comes from the device id, so a
// save copied to another device reads as empty progress there. A file that cannot be read is
// renamed aside ("offline.unreadable", then ".2" and on) before anything is saved, and the
// player is told; so is a save that fails.
class LocalProgressStore : public ProgressStore {
public:
    // Kept: the player's progress is on disk under this name from earlier versions.
    static constexpr const char* kFileName = "offline";
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // The seed for the device id the platform has reported so far.
    static int32_t currentFileSeed();

    void load(Loaded done) override;
    // Saves with the seed the progress was loaded with, so one visit to the map always writes
    // what it can read back.
    void save(const base::Dictionary& progress) override;

private:
    void keepUnreadableSaveAside();

    int32_t fileSeed_ = 0;
    bool seeded_ = false;
    // Set when an unreadable save could not be moved aside: saving would destroy it.
    bool keepOffFile_ = false;
};
