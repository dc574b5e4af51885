/*
 * Holds the campaign's state over one dictionary. Best times are read from and written to it
 * directly, while the unlocked and selected rounds live in members and reach it only through
 * prepareForSave, which therefore has to run before every save.
 */
#include "menus/round_progress.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kVersionKey = "ver";
constexpr const char* kUnlockKey = "unlock";
} // namespace

std::string RoundProgress::getPathByIndext(int round)
{
    if (round == 0) return "Main";
    return "Map" + std::to_string(round);
}

std::string RoundProgress::timeKey(int round)
{
    char key[32];
    std::snprintf(key, sizeof key, "round_%d", round);
    return key;
}

RoundProgress::RoundProgress(std::unique_ptr<base::Dictionary> saved)
    : dictionary_(saved ? std::move(saved) : std::make_unique<base::Dictionary>())
{
    const int version = dictionary_->getIntegerForKey(kVersionKey, -1);
    int unlocked = dictionary_->getIntegerForKey(kUnlockKey, 0);
    // An older save with unlock 4 and a time for round 4 opens round 5; without that time it stays
    // at 4. A missing version reads as -1 and counts as older. At 13 the step gives 14, which the
    // clamp brings back.
    if (version < kSaveVersion && unlocked >= 0 && unlocked <= kLastRound && getBestTime(unlocked) != 0) ++unlocked;
    // A damaged or edited save must not open rounds that do not exist.
    unlocked_ = std::clamp(unlocked, 0, kLastRound);
    selected_ = unlocked_;
}

bool RoundProgress::selectRound(int round)
{
    if (round < 0 || round > unlocked_) return false;
    selected_ = round;
    return true;
}

int32_t RoundProgress::getBestTime(int round) const { return dictionary_->getLongForKey(timeKey(round).c_str(), 0); }

RoundProgress::Finish RoundProgress::recordTime(int round, int32_t frames)
{
    Finish finish;
    finish.oldBest = getBestTime(round);
    finish.best = finish.oldBest;
    // Zero stands for no time, so a first finish is a record. With 5400 stored, 5399 replaces it
    // and another 5400 does not.
    if (finish.oldBest == 0 || frames < finish.oldBest) {
        dictionary_->setLongForKey(timeKey(round).c_str(), frames);
        finish.best = frames;
        finish.newRecord = true;
    }
    return finish;
}

void RoundProgress::advancePast(int round)
{
    if (round >= kLastRound) return;
    // Winning round 3 again with 7 unlocked selects 4 and leaves 7 alone. The round passed in must
    // be an open one, or the selection would run ahead of the unlocked round.
    if (round == unlocked_) unlocked_ = round + 1;
    selected_ = round + 1;
}

const base::Dictionary& RoundProgress::prepareForSave()
{
    // The version must go in with the unlocked round, or the next load would take the save for an
    // older one and could open one round too many.
    dictionary_->setIntegerForKey(kVersionKey, kSaveVersion);
    dictionary_->setIntegerForKey(kUnlockKey, unlocked_);
    return *dictionary_;
}

const char* RoundProgress::roundName(int round)
{
    static constexpr const char* kNames[kRoundCount] = {
        "Tutorial",     "Springboards",     "Fire",       "Forest", "Crumbling ice",  "Bats",   "Slippery ice",
        "Sticky walls", "Moving platforms", "Arrow pads", "Signs",  "Sliding blocks", "Thorns", "The last night"};
    return round >= 0 && round < kRoundCount ? kNames[round] : "";
}
