// The audio engine: installing a backend, the silent fallback and the music and volume state.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_silent_backend.h"
#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

TEST(AudioEngineInstall, FallsBackToSilenceAndTakesOverInstalledBackends)
{
    // Installing null leaves no backend of the caller's, so getInstance has to supply the silent
    // one.
    engine::AudioEngine::install(nullptr);
    auto* fallback = &engine::AudioEngine::getInstance();
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(dynamic_cast<engine::SilentAudioEngine*>(fallback), nullptr);

    auto owned = std::make_unique<engine::SilentAudioEngine>();
    // Ownership moves into install below, so a plain pointer is kept to read the recorded calls
    // afterwards.
    auto* recorder = owned.get();
    engine::AudioEngine::install(std::move(owned));
    EXPECT_EQ(&engine::AudioEngine::getInstance(), recorder);
    // The call goes through the AudioEngine reference because C++ takes default arguments from the
    // static type, and those are the defaults under test.
    engine::AudioEngine::getInstance().playEffect("sound/effect/drip.mp3");
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].op, "playEffect");
    EXPECT_EQ(recorder->calls[0].pitch, 1.0f); // the defaults of the interface
    EXPECT_EQ(recorder->calls[0].gain, 1.0f);
}

TEST(SilentAudioEngine, RecordsArgumentsAndHandsOutDistinctIds)
{
    engine::SilentAudioEngine audio;
    unsigned a = audio.playEffect("sound/effect/run5.mp3", true, 1.5f, -0.25f, 0.75f);
    unsigned b = audio.playEffect("sound/effect/stick.mp3", false, 1.0f, 0.0f, 1.0f);
    audio.stopEffect(a);
    audio.stopBackgroundMusic(true);

    // Zero is the id of a sound that did not start, so a successful play must never return it.
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    auto plays = audio.callsOf("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].path, "sound/effect/run5.mp3");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(plays[0].pitch, 1.5f);
    EXPECT_EQ(plays[0].pan, -0.25f);
    EXPECT_EQ(plays[0].gain, 0.75f);
    EXPECT_EQ(plays[0].id, a);
    ASSERT_EQ(audio.callsOf("stopEffect").size(), 1u);
    EXPECT_EQ(audio.callsOf("stopEffect")[0].id, a);
    EXPECT_TRUE(audio.callsOf("stopBackgroundMusic")[0].releaseData);
    // callsOf picks out one operation, while calls keeps all of them in the order they were made.
    EXPECT_EQ(audio.calls.back().op, "stopBackgroundMusic");
}

// The music state a caller sees must match what real output would report: only a paused track
// resumes, a stopped one stays silent until played again.
TEST(SilentAudioEngine, MusicStateFollowsPlayPauseResumeStop)
{
    // The rows run in order on one engine, so each result depends on the rows before it. The
    // repeated pause and resume show that doing either twice changes nothing.
    struct Step {
        const char* op;
        bool playingAfter;
    } steps[] = {
        {"resume", false}, {"play", true},  {"pause", false}, {"pause", false}, {"resume", true},
        {"resume", true},  {"stop", false}, {"resume", false}, {"play", true},  {"stopRelease", false},
        {"resume", false},
    };
    engine::SilentAudioEngine audio;
    for (const auto& step : steps) {
        std::string op = step.op;
        if (op == "play") audio.playBackgroundMusic("sound/back/3.mp3", true);
        if (op == "pause") audio.pauseBackgroundMusic();
        if (op == "resume") audio.resumeBackgroundMusic();
        if (op == "stop") audio.stopBackgroundMusic(false);
        if (op == "stopRelease") audio.stopBackgroundMusic(true);
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), step.playingAfter) << "after " << op;
    }
}

TEST(SilentAudioEngine, VolumesAreClampedButTheRequestIsRecorded)
{
    engine::SilentAudioEngine audio;
    audio.setEffectsVolume(0.5f);
    audio.setBackgroundMusicVolume(3.0f);
    EXPECT_EQ(audio.getEffectsVolume(), 0.5f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.callsOf("setBackgroundMusicVolume")[0].volume, 3.0f);
}

// A short mono 16-bit tone, enough for SDL_mixer to decode as an effect or as music.
std::string toneWav(int milliseconds)
{
    const int rate = 22050;
    // For 300 ms this is 22050 * 300 / 1000 = 6615 samples, or 13230 bytes of sound at two bytes
    // each.
    const int samples = rate * milliseconds / 1000;
    // WAV numbers are little-endian, so both helpers write the low byte first whatever the byte
    // order of the machine.
    auto put32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i))); };
    auto put16 = [](std::string& s, uint16_t v) { s.push_back(char(v)); s.push_back(char(v >> 8)); };
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    put32(wav, 36 + samples * 2);
    wav += "WAVEfmt ";
    // The format chunk is 16 bytes: PCM, one channel, the sample rate, bytes per second, bytes per
    // sample frame and bits per sample. The last four must agree with each other, or a decoder may
    // reject the file or play it at the wrong speed.
    put32(wav, 16);
    put16(wav, 1);
    put16(wav, 1);
    put32(wav, rate);
    put32(wav, rate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, samples * 2);
    // The sine goes through int16_t first because converting a negative floating-point value
    // straight to an unsigned type is undefined.
    for (int i = 0; i < samples; ++i)
        put16(wav, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
    return wav;
}

// The SDL_mixer backend on SDL's dummy audio driver, with its sounds in a scratch asset folder.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& files = engine::FileUtils::getInstance();
        // The test's name in the path gives each test a folder of its own, so TearDown can delete
        // it whole.
        assets_ = fs::path(files.getWritablePath()) / "audio_test" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(assets_ / "sound/effect");
        std::ofstream(assets_ / "sound/effect/tone.wav", std::ios::binary) << toneWav(300);
        std::ofstream(assets_ / "sound/effect/noise.mp3", std::ios::binary) << "not a sound at all";
        files.addSearchPath(assets_.string(), true);
        // The sink is set before the engine is created, so lines logged during creation are caught
        // as well.
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        audio_ = engine::createMixerAudioEngine();
        // Skipping here still runs TearDown, which therefore has to cope with an empty audio_.
        if (!audio_) GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
        // SDL_mixer marks a paused channel with the tick count, which is still 0 during the first
        // millisecond after the audio starts; a pause then would not stick.
        SDL_Delay(2);
    }
    void TearDown() override
    {
        // The engine goes first, while the sink and the sound files still exist. The sink holds a
        // pointer to this fixture and must be removed before the fixture is destroyed.
        audio_.reset();
        engine::setLogSink(nullptr);
        fs::remove_all(assets_);
    }

    fs::path assets_;
    std::vector<std::string> logLines_;
    std::unique_ptr<engine::AudioEngine> audio_;
};

TEST_F(MixerAudioTest, EffectsPlayPauseAndStopByTheirIds)
{
    // Both effects loop, so neither can run out on its own and change the channel counts below.
    unsigned looping = audio_->playEffect("sound/effect/tone.wav", true, 1.0f, 0.5f, 1.0f);
    unsigned other = audio_->playEffect("sound/effect/tone.wav", true, 1.0f, -1.0f, 0.5f);
    ASSERT_NE(looping, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_NE(looping, other);
    // Mix_Playing(-1) counts the busy channels and includes paused ones, which is why pauses are
    // checked with Mix_Paused instead.
    EXPECT_EQ(Mix_Playing(-1), 2);

    audio_->pauseEffect(looping);
    EXPECT_EQ(Mix_Paused(-1), 1) << "only the effect with that id pauses";
    audio_->resumeEffect(looping);
    EXPECT_EQ(Mix_Paused(-1), 0);

    audio_->stopEffect(other);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio_->stopEffect(other); // a finished id is harmless
    audio_->stopEffect(0);
    EXPECT_EQ(Mix_Playing(-1), 1);

    audio_->pauseAllEffects();
    // Only the first effect is left by now, so pausing all of them pauses one channel.
    EXPECT_EQ(Mix_Paused(-1), 1);
    audio_->resumeAllEffects();
    audio_->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(MixerAudioTest, MissingOrBrokenFilesGiveIdZeroAndOneLogLineEach)
{
    for (const char* path : {"sound/effect/absent.mp3", "sound/effect/noise.mp3"}) {
        SCOPED_TRACE(path);
        // The lines are counted per file, so those of the previous path must go first.
        logLines_.clear();
        audio_->preloadEffect(path);
        EXPECT_EQ(audio_->playEffect(path, false, 1.0f, 0.0f, 1.0f), 0u);
        EXPECT_EQ(audio_->playEffect(path, true, 1.0f, 0.0f, 1.0f), 0u);
        audio_->playBackgroundMusic(path, true);
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        // The preload, both plays and the music request all fail on this file, yet together they
        // may log just one line.
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find(path), std::string::npos);
    }
}

// A sound far larger than any the game ships is refused by its size before anything is read or
// decoded, as an effect and as music alike (a sparse file costs the test nothing).
TEST_F(MixerAudioTest, ASoundOverItsCapIsRefusedUnreadWithOneLogLine)
{
    const char* path = "sound/effect/huge.mp3";
    // resize_file needs a file that exists, so an empty one is created first.
    std::ofstream(assets_ / path, std::ios::binary) << "";
    // 2200 MiB is 2306867200 bytes, more than a signed 32-bit integer can hold (2147483647), so a
    // size squeezed into one would turn negative and slip under a cap.
    fs::resize_file(assets_ / path, 2200ull * 1024 * 1024);
    EXPECT_EQ(audio_->playEffect(path, false, 1.0f, 0.0f, 1.0f), 0u);
    audio_->playBackgroundMusic(path, true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("refused"), std::string::npos) << logLines_[0];
    EXPECT_NE(logLines_[0].find(path), std::string::npos) << logLines_[0];
}

TEST_F(MixerAudioTest, UnloadingAnEffectStopsItAndAllowsReloading)
{
    // The effect loops so that it is certain to be playing still when it is unloaded.
    unsigned id = audio_->playEffect("sound/effect/tone.wav", true, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(id, 0u);
    audio_->unloadEffect("sound/effect/tone.wav");
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio_->pauseEffect(id); // the id is stale now
    // Nothing preloads the file again, so the play itself has to load it.
    EXPECT_NE(audio_->playEffect("sound/effect/tone.wav", false, 1.0f, 0.0f, 1.0f), 0u);
}

TEST_F(MixerAudioTest, BackgroundMusicPausesResumesAndStops)
{
    audio_->setBackgroundMusicVolume(0.5f);
    // Passing -1 only asks for the volume; 0.5 of SDL_mixer's maximum of 128 is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio_->playBackgroundMusic("sound/effect/tone.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->pauseBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic(true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    // A stopped track, unlike a paused one, must not come back on resume.
    audio_->resumeBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("sound/effect/tone.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying()) << "released music loads again";
}

TEST_F(MixerAudioTest, EffectVolumeScalesEveryChannelAndIsClamped)
{
    audio_->setEffectsVolume(0.5f);
    EXPECT_EQ(audio_->getEffectsVolume(), 0.5f);
    // Nothing has played on this channel in this test, so the volume must reach idle channels too
    // and not only those in use.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    // SDL_mixer takes a negative volume as a question and changes nothing, so without the clamp
    // this request would leave the channels at half volume.
    audio_->setEffectsVolume(-2.0f);
    EXPECT_EQ(audio_->getEffectsVolume(), 0.0f);
    EXPECT_EQ(Mix_Volume(5, -1), 0);
}

} // namespace
