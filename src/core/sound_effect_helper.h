#pragma once
// The one place the game plays its effects and its looping background music through. Every
// effect file is preloaded once at creation; effects and music each have a player switch, kept in
// memory only; the current track is remembered by path, so asking for the track already current
// resumes it instead of starting it over. An empty track path stops the music. Main thread only.
#include <array>
#include <string>

#include "engine/actions/actions_instant.h"
#include "engine/ref.h"

class SoundEffectHelper : public engine::Ref {
public:
    static SoundEffectHelper* shareSoundEffectHelper();

    // Plays the file once when effects are on.
    void playEffect(const std::string& path);

    void playbutton_click();
    void playsanta_death();
    void playhit_wall();
    void playcoin();
    void playappear();
    void playminijump();
    void playnotification();
    void playunlock_map();
    void playarrow();
    void playbat_ready();
    void playbat_attack();
    void playmonster_die();
    void playfragile();
    void playhighjump();
    void playitem_save();
    void playmove_box();
    void playmove_box2();
    void playrock_drop();

    // Instant actions that play their effect when a sequence reaches them.
    engine::RefPtr<engine::CallFunc> callFuncPlay_unlock_map();
    engine::RefPtr<engine::CallFunc> callFuncPlay_hohoho();
    engine::RefPtr<engine::CallFunc> callFuncPlay_whatoutsanta();
    engine::RefPtr<engine::CallFunc> callFuncPlay_magical_stars();

    void reloadsanta_death();
    void reloadfragile();

    void setEnableEffect(bool on);
    bool isEnableEffect() const { return effectsEnabled_; }

    void playMusicBackGround(const std::string& path);
    void resumeBackgroundMusic();
    void pauseBackgroundMusic();
    void setEnableBack(bool on);
    bool isEnableBack() const { return musicEnabled_; }
    bool isMusicPlaying() const { return musicPlaying_; }
    std::string getPathBackgroundCurrent() const { return pathBackgroundCurrent_; }

    // The fixed (non-family) effect files, in preloading order.
    enum Effect {
        kMenuButton,
        kBearNorrik,
        kBeginRound,
        kMagicalStars,
        kRun,
        kTreeLights,
        kMonsterDie,
        kHighJump,
        kDrip,
        kGling,
        kRockDrop,
        kBatAttack,
        kBatReady,
        kStick,
        kUnlockedMap,
        kArrow,
        kAppear,
        kMoveBox,
        kMoveBox2,
        kNotification,
        kCoinPickup,
        kEffectCount
    };
    static const char* effectPath(Effect effect);
    bool isPreloaded(Effect effect) const { return preloaded_[effect]; }

    // For tests: forget the instance so the next share call builds (and preloads) a fresh one.
    static void destroyForTests();

private:
    SoundEffectHelper();
    void preload(Effect effect);
    void playFixed(Effect effect);
    void playFamily(const char* pathFormat, int familySize);

    std::string pathBackgroundCurrent_;
    bool musicPlaying_ = false;
    bool musicEnabled_ = true;
    bool effectsEnabled_ = true;
    std::array<bool, kEffectCount> preloaded_{};
};
