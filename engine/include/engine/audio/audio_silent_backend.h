#pragma once
// An audio backend that plays nothing and writes down every call, for headless runs and for tests
// that check what the game asked to hear. It keeps the state a caller can query (volumes, whether
// the track is playing) so that game logic sees the same answers as with real output.
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"

namespace engine {

struct AudioCall {
    std::string op; // the AudioEngine operation's name, e.g. "playEffect"
    std::string path;
    unsigned id = 0; // the id passed in, or the one handed out by playEffect
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    float volume = 0.0f;
    bool releaseData = false;
};

class SilentAudioEngine : public AudioEngine {
public:
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void unloadEffect(const std::string& path) override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    // Calls in the order they were made.
    std::vector<AudioCall> calls;
    // The calls of one operation, in order.
    std::vector<AudioCall> callsOf(const std::string& op) const;

private:
    AudioCall& record(const char* op);

    unsigned nextId_ = 1;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    bool musicPlaying_ = false;
    // Only a paused track can be resumed; a stopped one has to be played again.
    bool musicPaused_ = false;
};

} // namespace engine
