#include "engine/audio/audio_engine.h"

#include "engine/audio/audio_silent_backend.h"

namespace engine {
namespace {
std::unique_ptr<AudioEngine>& installed()
{
    static std::unique_ptr<AudioEngine> backend;
    return backend;
}
} // namespace

AudioEngine* AudioEngine::getInstance()
{
    // Code that plays sounds before the application picked an output (tools, tests) stays quiet.
    if (!installed()) installed() = std::make_unique<SilentAudioEngine>();
    return installed().get();
}

void AudioEngine::install(std::unique_ptr<AudioEngine> backend) { installed() = std::move(backend); }

} // namespace engine
