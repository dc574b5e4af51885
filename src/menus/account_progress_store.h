#pragma once
// The round progress kept with the player's account on the account service: the dictionary's
// bytes travel as Base64 in the progress's "data", with "ver1" as its "meta". The service's
// answer arrives later; the busy indicator is up while the map waits for it.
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

    // The progress held by a get-progress answer's text; empty, with a notice for an answer that
    // is not a progress answer, when it cannot be used.
    static std::unique_ptr<base::Dictionary> readAnswer(const std::string& answer);
    static std::string encodeProgress(const base::Dictionary& progress);

private:
    std::string gameId_;
    // Answers check it, so that none reaches a map that has gone away.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
