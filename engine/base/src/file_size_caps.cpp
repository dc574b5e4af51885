/*
 * Two stateless lookups keyed by FileKind, one giving a size cap in bytes and the other a readable
 * label; they share no table, so a new kind needs a case in both.
 */
#include "engine/file_size_caps.h"

namespace engine {
namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;

} // namespace

// The switch has no default label, so compilers that check enum switches can warn when a kind
// lacks a case. Products are 64-bit: 64 * kMiB gives 67108864.
uint64_t maxFileBytes(FileKind kind)
{
    switch (kind) {
    case FileKind::Settings: return 64 * kKiB;
    case FileKind::DeviceId: return 4 * kKiB;
    case FileKind::Level: return 16 * kMiB;
    case FileKind::Catalogue: return 4 * kMiB;
    case FileKind::AtlasPage: return 64 * kMiB;
    case FileKind::AtlasIndex: return 4 * kMiB;
    case FileKind::ParticleEffect: return 1 * kMiB;
    case FileKind::UserDefaults: return 4 * kMiB;
    case FileKind::Save: return 16 * kMiB;
    case FileKind::Script: return 16 * kMiB;
    case FileKind::ControllerMappings: return 8 * kMiB;
    case FileKind::SoundEffect:
        return 16 * kMiB;
    case FileKind::Music:
        return 64 * kMiB;
    case FileKind::Font:
        return 32 * kMiB;
    }
    // Reached only by a value without a case; it yields a zero cap, not an unlimited one.
    return 0;
}

// Returns string literals, which live for the whole program and must not be freed.
const char* fileKindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Settings: return "settings";
    case FileKind::DeviceId: return "device id";
    case FileKind::Level: return "level";
    case FileKind::Catalogue: return "catalogue";
    case FileKind::AtlasPage: return "picture";
    case FileKind::AtlasIndex: return "atlas index";
    case FileKind::ParticleEffect: return "particle effect";
    case FileKind::UserDefaults: return "user defaults";
    case FileKind::Save: return "save";
    case FileKind::Script: return "input script";
    case FileKind::ControllerMappings: return "controller mappings";
    case FileKind::SoundEffect:
        return "sound effect";
    case FileKind::Music:
        return "music";
    case FileKind::Font:
        return "font";
    }
    // Keeps the result non-null for a value without a case.
    return "file";
}

} // namespace engine
