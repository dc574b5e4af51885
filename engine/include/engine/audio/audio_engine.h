#pragma once
// The simple audio player: short effects played by asset name on free channels, and one
// background track at a time. Asset names resolve through FileUtils. Effects are fire-and-forget;
// the id returned by playEffect lets a caller pause or stop a looping effect later, and 0 means
// nothing is playing (missing or undecodable file). Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    // The installed backend; a silent one until the application installs another.
    static AudioEngine& getInstance();
    // Replaces the backend (the previous one is destroyed); nullptr goes back to a silent one.
    static void install(std::unique_ptr<AudioEngine> backend);

    virtual ~AudioEngine() = default;

    virtual void preloadEffect(const std::string& path) = 0;
    // pitch 1 is the recorded speed, pan -1 (left) to 1 (right), gain 0 to 1 on top of the
    // effects volume.
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                float gain = 1.0f) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;
    virtual void unloadEffect(const std::string& path) = 0;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
};

// SDL_mixer output; nullptr (with one log line) when no audio device can be opened.
std::unique_ptr<AudioEngine> createMixerAudioEngine();

} // namespace engine
