#pragma once
// The round progress kept with the player's account on the account service: the dictionary's
// bytes travel as Base64 in the progress's "data", with "ver1" as its "meta". The service's
// answer arrives later; the busy indicator is up while the map waits for it. Progress that could
// not be fetched (the service failed, the line dropped, the answer was garbled) is never saved
// over: the store saves only after a fetch that read, and the player is told.
#include <memory>
#include <string>

#include "menus/progress_store.h"

class AccountProgressStore : public ProgressStore {
public:
    static constexpr const char* kMeta = "ver1";

    // The game's application id on the service, from the settings.
    AccountProgressStore();
    explicit AccountProgressStore(std::string gameId);

    // Without an account session there is nothing to ask, and the progress is empty at once.
    void load(Loaded done) override;
    void save(const base::Dictionary& progress) override;

    // The progress held by a get-progress answer's text: empty when the account has none yet,
    // null (and a log line) when the answer cannot be used, as a progress of a layout this game
    // does not know.
    static std::unique_ptr<base::Dictionary> readAnswer(const std::string& answer);
    static std::string encodeProgress(const base::Dictionary& progress);

    // Whether a fetch has read the account's progress, which saving needs.
    bool hasRead() const { return hasRead_; }

private:
    void refuseSavingAfterFailedRead();

    std::string gameId_;
    bool hasRead_ = false;
    // Answers check it, so that none reaches a map that has gone away.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
