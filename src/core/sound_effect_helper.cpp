/*
 * Plays effects as fixed files, looked up by enum value, or as families of numbered files, from
 * which one is picked at random. Both ways end in playEffect, where the effects switch is checked.
 * Music rests on three fields: the current path, the player's switch and musicPlaying_, which
 * records what the helper last told the audio engine. Switching music off pauses the track and
 * keeps its path, so switching it on can resume it.
 */
#include "core/sound_effect_helper.h"

#include <cstdio>

#include "core/utilities.h"
#include "engine/audio/audio_engine.h"

namespace {

SoundEffectHelper* sharedInstance = nullptr;

// Numbers in a family run from 1 to its count, so this format gives norrik_dead01.mp3 and
// norrik_dead02.mp3. Each count must match the files present, since both preloading and the random
// pick rely on it.
constexpr const char* kSantaDeathFormat = "sound/effect/norrik_dead0%d.mp3";
constexpr int kSantaDeathCount = 2;
constexpr const char* kFragileFormat = "sound/effect/xyloph_shrt_%d.mp3";
constexpr int kFragileCount = 7;
constexpr float kVolume = 0.5f;

engine::AudioEngine& audio() { return engine::AudioEngine::getInstance(); }

std::string familyPath(const char* pathFormat, int number)
{
    // Both formats give 30 characters for a one-digit number; snprintf would cut a path longer
    // than 63.
    char path[64];
    std::snprintf(path, sizeof path, pathFormat, number);
    return path;
}

} // namespace

SoundEffectHelper* SoundEffectHelper::shareSoundEffectHelper()
{
    if (sharedInstance == nullptr) sharedInstance = new SoundEffectHelper();
    return sharedInstance;
}

void SoundEffectHelper::destroyForTests()
{
    if (sharedInstance) sharedInstance->release();
    sharedInstance = nullptr;
}

const char* SoundEffectHelper::effectPath(Effect effect)
{
    // Indexed by Effect, so the entries must stay in the enum's order. An enum value added without
    // a path here would leave a null pointer in the last slot.
    static constexpr const char* kPaths[kEffectCount] = {
        "sound/effect/menu_btn.mp3",       "sound/effect/bear_norrik_02.mp3", "sound/effect/begin_round.mp3",
        "sound/effect/magical_stars.mp3",  "sound/effect/run5.mp3",           "sound/effect/p2_tree_lights.mp3",
        "sound/effect/monster_die.mp3",    "sound/effect/highjump.mp3",       "sound/effect/drip.mp3",
        "sound/effect/p1_gling2.mp3",      "sound/effect/rock_drop.mp3",      "sound/effect/bat_attack.mp3",
        "sound/effect/bat_ready.mp3",      "sound/effect/stick.mp3",          "sound/effect/unlocked_map.mp3",
        "sound/effect/arrow.mp3",          "sound/effect/appear.mp3",         "sound/effect/move_box.mp3",
        "sound/effect/move_box2.mp3",      "sound/effect/notification.mp3",   "sound/effect/coin_pickup_1.mp3",
    };
    return kPaths[effect];
}

SoundEffectHelper::SoundEffectHelper()
{
    // The families sit between the fixed files in the order the first plays are most likely.
    for (Effect e : {kMenuButton, kBearNorrik, kBeginRound, kMagicalStars, kRun, kTreeLights, kMonsterDie, kHighJump})
        preload(e);
    reloadsanta_death();
    for (Effect e : {kDrip, kGling, kRockDrop}) preload(e);
    reloadfragile();
    for (Effect e : {kBatAttack, kBatReady, kStick, kUnlockedMap, kArrow, kAppear, kMoveBox, kMoveBox2, kNotification,
                     kCoinPickup})
        preload(e);
    audio().setEffectsVolume(kVolume);
    audio().setBackgroundMusicVolume(kVolume);
}

void SoundEffectHelper::preload(Effect effect)
{
    audio().preloadEffect(effectPath(effect));
    preloaded_[effect] = true;
}

void SoundEffectHelper::playEffect(const std::string& path)
{
    if (effectsEnabled_) audio().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void SoundEffectHelper::playFixed(Effect effect)
{
    // The constructor already preloads all the fixed effects, so this catches an enum value added
    // later but left out of its lists.
    if (!preloaded_[effect]) preload(effect);
    playEffect(effectPath(effect));
}

void SoundEffectHelper::playFamily(const char* pathFormat, int familySize)
{
    // The remainder plus one turns a draw into a file number: 9 in a family of 7 gives 9 % 7 + 1 =
    // 3. The draw is made even when effects are off.
    playEffect(familyPath(pathFormat, Utilities::random() % familySize + 1));
}

// Method and effect names do not always match: playhit_wall uses kGling, playminijump uses kDrip
// and playitem_save uses kTreeLights.
void SoundEffectHelper::playbutton_click() { playFixed(kMenuButton); }
void SoundEffectHelper::playsanta_death() { playFamily(kSantaDeathFormat, kSantaDeathCount); }
void SoundEffectHelper::playhit_wall() { playFixed(kGling); }
void SoundEffectHelper::playcoin() { playFixed(kCoinPickup); }
void SoundEffectHelper::playappear() { playFixed(kAppear); }
void SoundEffectHelper::playminijump() { playFixed(kDrip); }
void SoundEffectHelper::playnotification() { playFixed(kNotification); }
void SoundEffectHelper::playunlock_map() { playFixed(kUnlockedMap); }
void SoundEffectHelper::playarrow() { playFixed(kArrow); }
void SoundEffectHelper::playbat_ready() { playFixed(kBatReady); }
void SoundEffectHelper::playbat_attack() { playFixed(kBatAttack); }
void SoundEffectHelper::playmonster_die() { playFixed(kMonsterDie); }
void SoundEffectHelper::playfragile() { playFamily(kFragileFormat, kFragileCount); }
void SoundEffectHelper::playhighjump() { playFixed(kHighJump); }
void SoundEffectHelper::playitem_save() { playFixed(kTreeLights); }
void SoundEffectHelper::playmove_box() { playFixed(kMoveBox); }
void SoundEffectHelper::playmove_box2() { playFixed(kMoveBox2); }
void SoundEffectHelper::playrock_drop() { playFixed(kRockDrop); }

// The effects switch is read when the action runs, not when it is made. The action holds a bare
// this, so the helper must outlive it.
engine::RefPtr<engine::CallFunc> SoundEffectHelper::callFuncPlay_unlock_map()
{
    return engine::CallFunc::create([this] { playEffect(effectPath(kUnlockedMap)); });
}

engine::RefPtr<engine::CallFunc> SoundEffectHelper::callFuncPlay_hohoho()
{
    return engine::CallFunc::create([this] { playEffect(effectPath(kBeginRound)); });
}

engine::RefPtr<engine::CallFunc> SoundEffectHelper::callFuncPlay_whatoutsanta()
{
    return engine::CallFunc::create([this] { playEffect(effectPath(kBearNorrik)); });
}

engine::RefPtr<engine::CallFunc> SoundEffectHelper::callFuncPlay_magical_stars()
{
    return engine::CallFunc::create([this] { playEffect(effectPath(kMagicalStars)); });
}

void SoundEffectHelper::reloadsanta_death()
{
    for (int i = 1; i <= kSantaDeathCount; ++i) audio().preloadEffect(familyPath(kSantaDeathFormat, i));
}

void SoundEffectHelper::reloadfragile()
{
    for (int i = 1; i <= kFragileCount; ++i) audio().preloadEffect(familyPath(kFragileFormat, i));
}

void SoundEffectHelper::setEnableEffect(bool on)
{
    if (on == effectsEnabled_) return;
    effectsEnabled_ = on;
    // Switching off also cuts short the effects already sounding; switching on brings none of them
    // back.
    if (!on) audio().stopAllEffects();
}

void SoundEffectHelper::playMusicBackGround(const std::string& path)
{
    if (path == pathBackgroundCurrent_) {
        if (musicEnabled_) resumeBackgroundMusic();
        return;
    }
    if (!pathBackgroundCurrent_.empty()) audio().stopBackgroundMusic(true);
    pathBackgroundCurrent_ = path;
    musicPlaying_ = false;
    if (path.empty()) return;
    audio().preloadBackgroundMusic(path);
    // Started even when music is switched off, then paused at once below, so the player has a
    // track to continue when setEnableBack(true) calls resumeBackgroundMusic.
    audio().playBackgroundMusic(path, true);
    musicPlaying_ = true;
    if (!musicEnabled_) {
        audio().pauseBackgroundMusic();
        musicPlaying_ = false;
    }
}

void SoundEffectHelper::resumeBackgroundMusic()
{
    if (!musicEnabled_ || pathBackgroundCurrent_.empty()) return;
    // Going to the background pauses the player itself, behind the helper's back: trusting the
    // flag alone would leave the music silent on return.
    if (musicPlaying_ && audio().isBackgroundMusicPlaying()) return;
    audio().resumeBackgroundMusic();
    musicPlaying_ = true;
}

void SoundEffectHelper::pauseBackgroundMusic()
{
    // Only a track the helper believes is playing gets paused. The path is kept, so a later resume
    // continues the same track.
    if (!musicPlaying_) return;
    audio().pauseBackgroundMusic();
    musicPlaying_ = false;
}

void SoundEffectHelper::setEnableBack(bool on)
{
    if (on == musicEnabled_) return;
    // Set before the call below, because resumeBackgroundMusic returns at once while the switch is
    // off.
    musicEnabled_ = on;
    if (on) {
        resumeBackgroundMusic();
    } else {
        pauseBackgroundMusic();
    }
}
