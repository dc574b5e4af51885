/*
 * Plays nothing: each command is appended to a list of calls together with its arguments, so that
 * the sequence can be examined afterwards. Beside the list it keeps the clamped volumes and two
 * music flags, which follow play, pause, resume and stop.
 */
#include "engine/audio/audio_silent_backend.h"

#include <algorithm>

namespace engine {

// Returns the newest entry so that the caller can fill in the arguments that apply to its command;
// the others keep their defaults.
AudioCall& SilentAudioEngine::record(const char* op)
{
    calls.push_back(AudioCall{});
    calls.back().op = op;
    return calls.back();
}

// Returns copies in the order of the calls, or an empty vector when the operation was not
// recorded.
std::vector<AudioCall> SilentAudioEngine::callsOf(const std::string& op) const
{
    std::vector<AudioCall> matching;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(matching),
                 [&](const AudioCall& call) { return call.op == op; });
    return matching;
}

void SilentAudioEngine::preloadEffect(const std::string& path) { record("preloadEffect").path = path; }

unsigned SilentAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain)
{
    auto& call = record("playEffect");
    call.path = path;
    // The path is not checked, so a play gets a fresh id even when no such file exists.
    call.id = nextId_++;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    return call.id;
}

void SilentAudioEngine::pauseEffect(unsigned id) { record("pauseEffect").id = id; }
void SilentAudioEngine::resumeEffect(unsigned id) { record("resumeEffect").id = id; }
void SilentAudioEngine::stopEffect(unsigned id) { record("stopEffect").id = id; }
void SilentAudioEngine::pauseAllEffects() { record("pauseAllEffects"); }
void SilentAudioEngine::resumeAllEffects() { record("resumeAllEffects"); }
void SilentAudioEngine::stopAllEffects() { record("stopAllEffects"); }

void SilentAudioEngine::setEffectsVolume(float volume)
{
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    // The entry holds the volume as passed and the member the clamped one: 1.5 is recorded as 1.5
    // but kept as 1.0.
    record("setEffectsVolume").volume = volume;
}

void SilentAudioEngine::unloadEffect(const std::string& path) { record("unloadEffect").path = path; }

void SilentAudioEngine::preloadBackgroundMusic(const std::string& path)
{
    record("preloadBackgroundMusic").path = path;
}

void SilentAudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    auto& call = record("playBackgroundMusic");
    call.path = path;
    call.loop = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void SilentAudioEngine::pauseBackgroundMusic()
{
    record("pauseBackgroundMusic");
    // Only playing music can become paused. Keeping the old flag matters on a second pause, when
    // musicPlaying_ is already false and would otherwise clear it.
    musicPaused_ = musicPaused_ || musicPlaying_;
    musicPlaying_ = false;
}

void SilentAudioEngine::resumeBackgroundMusic()
{
    record("resumeBackgroundMusic");
    // Starts only what was paused; after a stop both flags are false and stay so.
    musicPlaying_ = musicPlaying_ || musicPaused_;
    musicPaused_ = false;
}

void SilentAudioEngine::stopBackgroundMusic(bool releaseData)
{
    record("stopBackgroundMusic").releaseData = releaseData;
    musicPlaying_ = false;
    musicPaused_ = false;
}

void SilentAudioEngine::setBackgroundMusicVolume(float volume)
{
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    record("setBackgroundMusicVolume").volume = volume;
}

} // namespace engine
