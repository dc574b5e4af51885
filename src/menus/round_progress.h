#pragma once
// The campaign's progress as the round map reads and changes it: the highest unlocked round, the
// round whose node is selected, and the best time of every round, kept in the saved dictionary
// ("ver", "unlock", "round_%d" in frames). Rounds run from 0 (the tutorial) to 13.
#include <cstdint>
#include <memory>
#include <string>

#include "data/dictionary.h"

class RoundProgress {
public:
    static constexpr int kRoundCount = 14;
    static constexpr int kLastRound = kRoundCount - 1;
    // Saves from this layout on store the unlocked round itself; older ones stored the last round
    // played, which counted as passed once it had a time.
    static constexpr int kSaveVersion = 3;

    // The map a round plays: "Main" for the tutorial, "Map%d" for the numbered rounds.
    // Spelling kept: the round map finds a round's level through it.
    static std::string getPathByIndext(int round);
    // What the round teaches, as the round map and its title card name it ("Springboards").
    static const char* roundName(int round);

    // Takes over a loaded dictionary (null reads as empty progress); the selected round starts
    // at the unlocked one.
    explicit RoundProgress(std::unique_ptr<base::Dictionary> saved);

    int getUnlockedRound() const { return unlocked_; }
    int getSelectedRound() const { return selected_; }
    // Only unlocked rounds can be selected; anything else is refused.
    bool selectRound(int round);

    // Frames; 0 when the round was never finished.
    int32_t getBestTime(int round) const;

    struct Finish {
        int32_t oldBest = 0;
        int32_t best = 0;
        bool newRecord = false;
    };
    // Keeps the time as the round's best only when there was none or it is faster.
    Finish recordTime(int round, int32_t frames);
    // After a won round: the next one opens if the won one was the frontier, and becomes selected.
    void advancePast(int round);

    // The dictionary with the layout version and the unlocked round written into it, ready to save.
    const base::Dictionary& prepareForSave();
    const base::Dictionary& getDictionary() const { return *dictionary_; }

private:
    static std::string timeKey(int round);

    std::unique_ptr<base::Dictionary> dictionary_;
    int unlocked_ = 0;
    int selected_ = 0;
};
