#pragma once
// The engine's own process-wide objects have one owner. Each is made on first use, through its
// class's getInstance(), and they go in the reverse of the order below, so that whatever one of
// them leans on is still there while it goes: the director and its scene first, then the
// plug-ins, the HTTP client, the audio output and the key map, then the caches, the user-default
// store and last the files.
#include <memory>

namespace engine {

class AudioEngine;
class Director;
class FileUtils;
class FontCache;
class HttpClient;
class KeyMap;
class PluginManager;
class SpriteFrameCache;
class TextureCache;
class UserDefault;

struct Runtime {
    std::unique_ptr<FileUtils> files;
    std::unique_ptr<UserDefault> userDefault;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<SpriteFrameCache> spriteFrames;
    std::unique_ptr<FontCache> fonts;
    std::unique_ptr<KeyMap> keys;
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<PluginManager> plugins;
    std::unique_ptr<Director> director;

    // Kept to the very end of the process: nodes held by statics elsewhere may still unregister
    // from the director while it ends.
    static Runtime& current();
    // Every object goes, in order, and the next use makes it afresh. Tests do this between cases,
    // so nothing one case set up (a fake installed, a scene running, textures loaded, search
    // paths changed) reaches the next.
    static void restart();
};

} // namespace engine
