#pragma once
// The largest file of each kind that the game agrees to read. Every loader of a file the game did
// not write itself names its kind, so a damaged or hostile file of gigabytes is refused with a log
// line instead of filling memory or overflowing a size. The caps sit far above anything the game
// ships or saves, so only a broken file ever meets one.
#include <cstdint>

namespace engine {

enum class FileKind {
    Settings, // settings.ini: a handful of name=value lines
    DeviceId, // the device identifier and its checksum
    Level, // a level file: the shipped rounds, the cached copy, server copies
    Catalogue, // the object catalogue and other JSON descriptions among the assets
    AtlasPage, // a picture: an atlas page, a texture container, a downloaded photo
    AtlasIndex, // the frame index of an atlas (a plist)
    ParticleEffect, // a particle description (a plist)
    UserDefaults, // the user-default store
    Save, // a save file: progress, the player's data, the local leaderboards
    Script, // a headless runner's input script
    ControllerMappings, // gamecontrollerdb.txt: a line of SDL mapping text per pad model
    SoundEffect, // a short effect, decoded whole into memory
    Music, // a background tune, kept whole in memory while it plays
    Font, // a TrueType face, kept in memory while labels use it
};

uint64_t maxFileBytes(FileKind kind);
const char* fileKindName(FileKind kind);

} // namespace engine
