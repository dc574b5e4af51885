#include "engine/audio/audio_engine.h"

#include "engine/audio/audio_silent_backend.h"
#include "platform/runtime.h"

namespace engine {
AudioEngine& AudioEngine::getInstance()
{
    auto& audio = Runtime::current().audio;
    // Code that plays sounds before the application picked an output (tools, tests) stays quiet.
    if (!audio) audio = std::make_unique<SilentAudioEngine>();
    return *audio;
}

void AudioEngine::install(std::unique_ptr<AudioEngine> backend) { Runtime::current().audio = std::move(backend); }

} // namespace engine
