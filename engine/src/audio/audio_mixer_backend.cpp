/*
 * Plays sound effects and one music track through SDL_mixer. createMixerAudioEngine opens SDL
 * audio and the mixer before it builds the engine, whose destructor closes both again. A requested
 * path is resolved to a full path, read under a size cap and decoded: effects stay in a cache
 * keyed by full path, while music is held one track at a time together with its file bytes. A
 * started effect gets an id, which later pause, resume and stop calls trace back to a mixer
 * channel. Names that failed are remembered, so their files are not loaded again.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace {

// Also the length of channelIds_ and channelGains_, which are indexed by mixer channel number.
constexpr int kChannelCount = 32;

// Maps 0..1 to the mixer's 0..128, rounded to nearest: a gain of 0.5 under an effects volume of
// 0.5 gives 0.25, so 32. Products above 1 are cut to 128.
int mixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class MixerAudioEngine : public AudioEngine {
public:
    MixerAudioEngine() : channelIds_(kChannelCount, 0), channelGains_(kChannelCount, 1.0f)
    {
        Mix_AllocateChannels(kChannelCount);
    }

    // Playback is halted before chunks and music are freed, and both are freed while the mixer is
    // still open. musicBytes_ goes last, as a member destroyed after this body, so the music never
    // outlives its bytes.
    ~MixerAudioEngine() override
    {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        if (music_) Mix_FreeMusic(music_);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void preloadEffect(const std::string& path) override { chunkFor(path); }

    // Returns 0 when nothing was started: the sound could not be loaded, or all channels are busy.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override
    {
        // SDL_mixer has no resampling per channel; effects play at their recorded pitch.
        (void)pitch;
        Mix_Chunk* chunk = chunkFor(path);
        if (!chunk) return 0;
        // The mixer counts repeats after the first play here, so 0 plays once and -1 repeats
        // without end.
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannelCount) return 0;
        unsigned id = nextId_++;
        // When the counter wraps, 0 is skipped because it means "no effect".
        if (nextId_ == 0) nextId_ = 1;
        channelIds_[channel] = id;
        // The gain is kept unscaled so that setEffectsVolume can work out the channel's volume
        // again later.
        channelGains_[channel] = gain;
        Mix_Volume(channel, mixerVolume(gain * effectsVolume_));
        applyPan(channel, pan);
        return id;
    }

    void pauseEffect(unsigned id) override
    {
        if (int channel = channelOf(id); channel >= 0) Mix_Pause(channel);
    }
    void resumeEffect(unsigned id) override
    {
        if (int channel = channelOf(id); channel >= 0) Mix_Resume(channel);
    }
    void stopEffect(unsigned id) override
    {
        if (int channel = channelOf(id); channel >= 0) Mix_HaltChannel(channel);
    }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }
    void stopAllEffects() override { Mix_HaltChannel(-1); }

    void setEffectsVolume(float volume) override
    {
        effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
        for (int channel = 0; channel < kChannelCount; ++channel)
            Mix_Volume(channel, mixerVolume(channelGains_[channel] * effectsVolume_));
    }
    float getEffectsVolume() const override { return effectsVolume_; }

    void unloadEffect(const std::string& path) override
    {
        // The cache is keyed by full path, so the name must be resolved the same way as when it
        // was loaded.
        auto it = chunks_.find(FileUtils::getInstance().fullPathForFilename(path));
        if (it == chunks_.end()) return;
        // Freeing a chunk halts the channels that still play it.
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    void preloadBackgroundMusic(const std::string& path) override { loadMusic(path); }

    void playBackgroundMusic(const std::string& path, bool loop) override
    {
        if (!loadMusic(path)) return;
        // Unlike for effects, the count here is the number of plays, so 1 plays once.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("AudioEngine: cannot play %s: %s", path.c_str(), Mix_GetError());
    }

    void pauseBackgroundMusic() override { Mix_PauseMusic(); }
    void resumeBackgroundMusic() override { Mix_ResumeMusic(); }

    void stopBackgroundMusic(bool releaseData) override
    {
        Mix_HaltMusic();
        if (releaseData && music_) {
            // The music reads from musicBytes_, so it is freed before them. Without releaseData
            // both stay, and playing the same track again needs no loading.
            Mix_FreeMusic(music_);
            music_ = nullptr;
            musicBytes_.reset();
            musicPath_.clear();
        }
    }

    // The mixer counts paused music as playing, hence the second test.
    bool isBackgroundMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

    void setBackgroundMusicVolume(float volume) override
    {
        musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
        Mix_VolumeMusic(mixerVolume(musicVolume_));
    }
    float getBackgroundMusicVolume() const override { return musicVolume_; }

private:
    // The full path of an asset, or empty after one log line per missing name.
    std::string resolve(const std::string& path)
    {
        std::string full = FileUtils::getInstance().fullPathForFilename(path);
        if (full.empty() && reported_.insert(path).second) log("AudioEngine: missing sound %s", path.c_str());
        return full;
    }

    // The file's bytes under the cap of its kind; a refused file is reported once, by the reader.
    std::optional<std::vector<uint8_t>> readSound(const std::string& path, const std::string& full, FileKind kind)
    {
        auto bytes = readCappedFile(full, kind);
        if (!bytes) reported_.insert(path);
        return bytes;
    }

    Mix_Chunk* chunkFor(const std::string& path)
    {
        std::string full = resolve(path);
        if (full.empty()) return nullptr;
        // The cache is asked before reported_, so a sound loaded under another name for the same
        // file is still found.
        if (auto it = chunks_.find(full); it != chunks_.end()) return it->second;
        if (reported_.count(path)) return nullptr;
        auto bytes = readSound(path, full, FileKind::SoundEffect);
        if (!bytes) return nullptr;
        // The chunk holds the decoded samples, so the file's bytes can go when it is made.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1);
        if (!chunk) {
            if (reported_.insert(path).second) log("AudioEngine: cannot decode %s: %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks_[full] = chunk;
        return chunk;
    }

    bool loadMusic(const std::string& path)
    {
        std::string full = resolve(path);
        if (full.empty()) return false;
        if (music_ && full == musicPath_) return true;
        if (reported_.count(path)) return false;
        auto bytes = readSound(path, full, FileKind::Music);
        if (!bytes) return false;
        // Music is decoded while it plays, from bytes that must outlive it.
        auto kept = std::make_unique<std::vector<uint8_t>>(std::move(*bytes));
        Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(kept->data(), int(kept->size())), 1);
        if (!music) {
            if (reported_.insert(path).second) log("AudioEngine: cannot decode %s: %s", path.c_str(), Mix_GetError());
            return false;
        }
        // The old track is let go only now that the new one has been made, so a failed load leaves
        // it playing. Since one track is held at a time, preloading a different one stops the
        // current one.
        if (music_) {
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
        }
        music_ = music;
        // This frees the old track's bytes, so it must follow Mix_FreeMusic above. Moving the
        // pointer leaves the new bytes where the new music reads them.
        musicBytes_ = std::move(kept);
        musicPath_ = full;
        return true;
    }

    // A finished channel keeps its last id until it is reused, so an id is only trusted while
    // its channel still plays (or holds paused) that effect.
    int channelOf(unsigned id) const
    {
        if (id == 0) return -1;
        for (int channel = 0; channel < kChannelCount; ++channel)
            if (channelIds_[channel] == id && Mix_Playing(channel)) return channel;
        return -1;
    }

    static void applyPan(int channel, float pan)
    {
        pan = std::clamp(pan, -1.0f, 1.0f);
        // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, pan 0 gives 255
        // on both.
        auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
        auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
        // Full volume on both sides also removes a pan left over from the channel's last effect.
        Mix_SetPanning(channel, left, right);
    }

    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;
    std::vector<unsigned> channelIds_;
    std::vector<float> channelGains_;
    unsigned nextId_ = 1;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    Mix_Music* music_ = nullptr;
    std::unique_ptr<std::vector<uint8_t>> musicBytes_;
    std::string musicPath_;
};

} // namespace

// Null when audio cannot be started, after undoing the steps already taken. On success the engine
// takes over the closing.
std::unique_ptr<AudioEngine> createMixerAudioEngine()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("AudioEngine: no audio (%s)", SDL_GetError());
        return nullptr;
    }
    // A missing MP3 decoder is only logged, as other formats can still play.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) log("AudioEngine: no MP3 decoder (%s)", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("AudioEngine: cannot open the audio device (%s)", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerAudioEngine>();
}

} // namespace engine
