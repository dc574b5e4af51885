// The sound helper: what it preloads, what each play operation plays and the music and effect
// switches.
#include "core/sound_effect_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/actions/actions_interval.h"
#include "engine/audio/audio_silent_backend.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace {

class SoundEffectHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recorder = std::make_unique<engine::SilentAudioEngine>();
        // The address is taken before the move, which leaves the unique_ptr empty. The engine owns
        // the recorder from then on, and the tests only look at it.
        audio = recorder.get();
        engine::AudioEngine::install(std::move(recorder));
        // The recorder must be in place before the helper is made, because creation preloads files
        // and sets volumes. An existing helper is dropped first, since a reused one would not do
        // this again and nothing would reach the new recorder.
        SoundEffectHelper::destroyForTests();
        helper = SoundEffectHelper::shareSoundEffectHelper();
    }
    void TearDown() override { SoundEffectHelper::destroyForTests(); }
    // Keeps the order of the calls and any repeats, so comparing the result with a list checks
    // both.
    std::vector<std::string> pathsOf(const std::string& op) const
    {
        std::vector<std::string> paths;
        for (const auto& call : audio->callsOf(op)) paths.push_back(call.path);
        return paths;
    }
    std::string lastPlayed() const
    {
        auto plays = audio->callsOf("playEffect");
        // An empty string stands for silence. It is not a valid path, so a play that was skipped
        // shows up as a mismatch in the tests that compare it.
        return plays.empty() ? std::string() : plays.back().path;
    }

    engine::SilentAudioEngine* audio = nullptr;
    SoundEffectHelper* helper = nullptr;
};

TEST_F(SoundEffectHelperTest, CreationPreloadsEveryFileOnceAndHalvesTheVolumes)
{
    // The order counts, as the comparison goes element by element; a file preloaded twice would
    // fail as well.
    const std::vector<std::string> expected = {
        "sound/effect/menu_btn.mp3",      "sound/effect/bear_norrik_02.mp3", "sound/effect/begin_round.mp3",
        "sound/effect/magical_stars.mp3", "sound/effect/run5.mp3",           "sound/effect/p2_tree_lights.mp3",
        "sound/effect/monster_die.mp3",   "sound/effect/highjump.mp3",       "sound/effect/norrik_dead01.mp3",
        "sound/effect/norrik_dead02.mp3", "sound/effect/drip.mp3",           "sound/effect/p1_gling2.mp3",
        "sound/effect/rock_drop.mp3",     "sound/effect/xyloph_shrt_1.mp3",  "sound/effect/xyloph_shrt_2.mp3",
        "sound/effect/xyloph_shrt_3.mp3", "sound/effect/xyloph_shrt_4.mp3",  "sound/effect/xyloph_shrt_5.mp3",
        "sound/effect/xyloph_shrt_6.mp3", "sound/effect/xyloph_shrt_7.mp3",  "sound/effect/bat_attack.mp3",
        "sound/effect/bat_ready.mp3",     "sound/effect/stick.mp3",          "sound/effect/unlocked_map.mp3",
        "sound/effect/arrow.mp3",         "sound/effect/appear.mp3",         "sound/effect/move_box.mp3",
        "sound/effect/move_box2.mp3",     "sound/effect/notification.mp3",   "sound/effect/coin_pickup_1.mp3",
    };
    EXPECT_EQ(pathsOf("preloadEffect"), expected);
    // Walks the enum by number, so an effect added before kEffectCount is checked here without
    // touching the test.
    for (int e = 0; e < SoundEffectHelper::kEffectCount; ++e)
        EXPECT_TRUE(helper->isPreloaded(SoundEffectHelper::Effect(e))) << e;
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.5f);
    EXPECT_TRUE(helper->isEnableEffect());
    EXPECT_TRUE(helper->isEnableBack());
    EXPECT_EQ(helper->getPathBackgroundCurrent(), "");

    // Drops the preloads recorded at creation, so that a preload found below can only come from
    // the play call.
    audio->calls.clear();
    helper->playcoin();
    EXPECT_TRUE(audio->callsOf("preloadEffect").empty()) << "a preloaded effect is not loaded again";
}

TEST_F(SoundEffectHelperTest, EachPlayOperationPlaysItsFileOnceAtUnitPitchAndGain)
{
    // Member function pointers let one loop drive the whole table; a new play operation with a
    // fixed file needs just a row here.
    const struct {
        void (SoundEffectHelper::*play)();
        const char* path;
    } table[] = {
        {&SoundEffectHelper::playbutton_click, "sound/effect/menu_btn.mp3"},
        {&SoundEffectHelper::playhit_wall, "sound/effect/p1_gling2.mp3"},
        {&SoundEffectHelper::playcoin, "sound/effect/coin_pickup_1.mp3"},
        {&SoundEffectHelper::playappear, "sound/effect/appear.mp3"},
        {&SoundEffectHelper::playminijump, "sound/effect/drip.mp3"},
        {&SoundEffectHelper::playnotification, "sound/effect/notification.mp3"},
        {&SoundEffectHelper::playunlock_map, "sound/effect/unlocked_map.mp3"},
        {&SoundEffectHelper::playarrow, "sound/effect/arrow.mp3"},
        {&SoundEffectHelper::playbat_ready, "sound/effect/bat_ready.mp3"},
        {&SoundEffectHelper::playbat_attack, "sound/effect/bat_attack.mp3"},
        {&SoundEffectHelper::playmonster_die, "sound/effect/monster_die.mp3"},
        {&SoundEffectHelper::playhighjump, "sound/effect/highjump.mp3"},
        {&SoundEffectHelper::playitem_save, "sound/effect/p2_tree_lights.mp3"},
        {&SoundEffectHelper::playmove_box, "sound/effect/move_box.mp3"},
        {&SoundEffectHelper::playmove_box2, "sound/effect/move_box2.mp3"},
        {&SoundEffectHelper::playrock_drop, "sound/effect/rock_drop.mp3"},
    };
    for (const auto& row : table) {
        // Cleared for each row, so the count of one refers to this operation alone.
        audio->calls.clear();
        std::invoke(row.play, helper);
        auto plays = audio->callsOf("playEffect");
        ASSERT_EQ(plays.size(), 1u) << row.path;
        EXPECT_EQ(plays[0].path, row.path);
        EXPECT_FALSE(plays[0].loop);
        EXPECT_FLOAT_EQ(plays[0].pitch, 1.0f);
        EXPECT_FLOAT_EQ(plays[0].pan, 0.0f);
        EXPECT_FLOAT_EQ(plays[0].gain, 1.0f);
    }
}

TEST_F(SoundEffectHelperTest, FamiliesPlayOnlyTheirNumberedFiles)
{
    const struct {
        void (SoundEffectHelper::*play)();
        const char* format;
        // The files are numbered from 1, so this is both the size of the family and its highest
        // number.
        int size;
    } table[] = {
        {&SoundEffectHelper::playsanta_death, "sound/effect/norrik_dead0%d.mp3", 2},
        {&SoundEffectHelper::playfragile, "sound/effect/xyloph_shrt_%d.mp3", 7},
    };
    for (const auto& row : table) {
        std::set<std::string> allowed;
        for (int i = 1; i <= row.size; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, row.format, i);
            allowed.insert(path);
        }
        std::set<std::string> heard;
        // The file changes from call to call, so many calls are needed to hear them all. With an
        // even choice among seven, the chance that a given file is missing after 400 calls is
        // (6/7)^400, roughly 10^-27.
        for (int i = 0; i < 400; ++i) {
            std::invoke(row.play, helper);
            heard.insert(lastPlayed());
        }
        // Comparing whole sets checks both directions: no number outside the range, such as 0 or
        // 8, is played, and none inside it is left out.
        EXPECT_EQ(heard, allowed) << row.format;
    }
}

TEST_F(SoundEffectHelperTest, EffectsSwitchedOffStopWhatPlaysAndSilenceEverything)
{
    helper->setEnableEffect(false);
    // Switching off also cuts short the effects that are already sounding, with one stop call.
    EXPECT_EQ(audio->callsOf("stopAllEffects").size(), 1u);
    helper->setEnableEffect(false);
    EXPECT_EQ(audio->callsOf("stopAllEffects").size(), 1u) << "switching to the same state does nothing";

    audio->calls.clear();
    // Four ways to a sound are tried: a fixed effect, a numbered family, a path given directly and
    // a call-function action.
    helper->playbutton_click();
    helper->playfragile();
    helper->playEffect("sound/effect/arrow.mp3");
    // Updating the action by hand fires its function without a node or a running scene.
    helper->callFuncPlay_hohoho()->update(1);
    EXPECT_TRUE(audio->callsOf("playEffect").empty());

    helper->setEnableEffect(true);
    // The switch takes effect at once; nothing has to be loaded or created again.
    helper->playbutton_click();
    EXPECT_EQ(lastPlayed(), "sound/effect/menu_btn.mp3");
}

TEST_F(SoundEffectHelperTest, CallFunctionActionsPlayOnlyWhenTheSequenceReachesThem)
{
    auto& director = engine::Director::getInstance();
    // The director is shared, so it is reset here and again at the end to keep this scene and its
    // actions away from other tests.
    director.reset();
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    const struct {
        engine::RefPtr<engine::CallFunc> (SoundEffectHelper::*make)();
        const char* path;
    } table[] = {
        {&SoundEffectHelper::callFuncPlay_unlock_map, "sound/effect/unlocked_map.mp3"},
        {&SoundEffectHelper::callFuncPlay_hohoho, "sound/effect/begin_round.mp3"},
        {&SoundEffectHelper::callFuncPlay_whatoutsanta, "sound/effect/bear_norrik_02.mp3"},
        {&SoundEffectHelper::callFuncPlay_magical_stars, "sound/effect/magical_stars.mp3"},
    };
    for (const auto& row : table) {
        audio->calls.clear();
        auto node = engine::Node::create();
        scene->addChild(node);
        node->runAction(engine::Sequence::create({engine::DelayTime::create(0.5f), std::invoke(row.make, helper)}));
        // One step starts the sequence but does not outlast the delay. A sound at this point would
        // mean that making or starting the action already plays it.
        director.step();
        EXPECT_TRUE(audio->callsOf("playEffect").empty()) << row.path;
        // With the step above this makes 31, which has to exceed the half-second delay; at 60
        // steps a second it is about 0.517 s.
        for (int i = 0; i < 30; ++i) director.step();
        EXPECT_EQ(lastPlayed(), row.path);
        // The steps left over after the delay must not fire the function a second time.
        EXPECT_EQ(audio->callsOf("playEffect").size(), 1u);
    }
    director.reset();
}

class SoundEffectMusicTest : public SoundEffectHelperTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first because it provides the recorder. Clearing it
        // afterwards lets the tests count from zero, without the calls made while the helper was
        // created.
        SoundEffectHelperTest::SetUp();
        audio->calls.clear();
    }
    size_t count(const std::string& op) const { return audio->callsOf(op).size(); }
};

TEST_F(SoundEffectMusicTest, AskingForTheCurrentTrackNeverRestartsIt)
{
    helper->playMusicBackGround("sound/back/3.mp3");
    auto plays = audio->callsOf("playBackgroundMusic");
    ASSERT_EQ(plays.size(), 1u);
    // Background music loops, unlike the effects, which are played once.
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(count("preloadBackgroundMusic"), 1u);
    EXPECT_TRUE(helper->isMusicPlaying());

    // The path equals the current one, so the helper leaves the music alone: neither a stop nor a
    // second play is sent.
    helper->playMusicBackGround("sound/back/3.mp3");
    EXPECT_EQ(count("playBackgroundMusic"), 1u);
    EXPECT_EQ(count("stopBackgroundMusic"), 0u);

    // With an unchanged track the switch maps to pause and resume, so the music keeps its
    // position.
    helper->setEnableBack(false);
    helper->setEnableBack(true);
    EXPECT_EQ(count("pauseBackgroundMusic"), 1u);
    EXPECT_EQ(count("resumeBackgroundMusic"), 1u);
    EXPECT_EQ(count("playBackgroundMusic"), 1u) << "switching back on continues from the pause";
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SoundEffectMusicTest, ANewTrackWhileMusicIsOffIsCurrentButSilentUntilSwitchedOn)
{
    helper->playMusicBackGround("sound/back/3.mp3");
    helper->setEnableBack(false);
    // The new path is remembered although nothing may sound yet; switching on later depends on it.
    helper->playMusicBackGround("sound/back/1.mp3");
    auto stops = audio->callsOf("stopBackgroundMusic");
    ASSERT_EQ(stops.size(), 1u);
    // The old track will not be resumed, so its data is released along with the stop.
    EXPECT_TRUE(stops[0].releaseData);
    EXPECT_EQ(helper->getPathBackgroundCurrent(), "sound/back/1.mp3");
    EXPECT_FALSE(helper->isMusicPlaying());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    helper->setEnableBack(true);
    EXPECT_TRUE(helper->isMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Since the paused track was stopped, switching on has to play the new one from its path; a
    // resume would have nothing to continue.
    EXPECT_EQ(audio->callsOf("playBackgroundMusic").back().path, "sound/back/1.mp3");
}

TEST_F(SoundEffectMusicTest, PauseAndResumeFollowTheSwitchAndTheTrack)
{
    const struct {
        const char* name;
        bool musicOn;
        const char* track;
        // Expected number of resume calls. As it is 0 or 1, it also tells whether the music should
        // be playing at the end of the row.
        size_t resumes;
    } table[] = {
        {"music on, track playing", true, "sound/back/3.mp3", 1},
        {"music off (background and back)", false, "sound/back/3.mp3", 0},
        {"empty track stops the music", true, "", 0},
    };
    for (const auto& row : table) {
        // Each row gets a new helper, so the switch and the current track start from their
        // defaults. The recorder stays the same and is cleared further down.
        SoundEffectHelper::destroyForTests();
        helper = SoundEffectHelper::shareSoundEffectHelper();
        helper->playMusicBackGround("sound/back/2.mp3");
        // The switch is set between two tracks, so the second row changes the track while the
        // music is off and the last row replaces a playing track with none.
        helper->setEnableBack(row.musicOn);
        helper->playMusicBackGround(row.track);
        // Only the pause and resume below are to be counted, not the calls that led up to them.
        audio->calls.clear();

        helper->pauseBackgroundMusic();
        helper->resumeBackgroundMusic();
        EXPECT_EQ(count("resumeBackgroundMusic"), row.resumes) << row.name;
        EXPECT_EQ(helper->isMusicPlaying(), row.resumes == 1) << row.name;
    }
    // These two look at the state left by the last row: an empty path stops the music and becomes
    // the current track.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(helper->getPathBackgroundCurrent(), "");
}

TEST_F(SoundEffectMusicTest, ComingBackFromTheBackgroundResumesOnlyWhenMusicIsOn)
{
    for (bool musicOn : {true, false}) {
        SoundEffectHelper::destroyForTests();
        helper = SoundEffectHelper::shareSoundEffectHelper();
        // Set before the track is requested, so with the music off the track becomes current
        // without ever having started.
        helper->setEnableBack(musicOn);
        helper->playMusicBackGround("sound/back/3.mp3");
        // This goes straight to the audio engine and past the helper, which therefore is not told
        // about the pause. Its resume has to find out from the engine that the music is silent.
        audio->pauseBackgroundMusic(); // the application going to the background
        helper->resumeBackgroundMusic(); // and coming back
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), musicOn) << musicOn;
        EXPECT_EQ(helper->isMusicPlaying(), musicOn) << musicOn;
        audio->calls.clear();
        // A second call must send nothing: with the music on it is playing again already, and with
        // the music off it has to stay silent.
        helper->resumeBackgroundMusic();
        EXPECT_EQ(count("resumeBackgroundMusic"), 0u) << "already playing";
    }
}

} // namespace
