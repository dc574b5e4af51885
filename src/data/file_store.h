#pragma once
// Where save files live and how they are written. Names that come from outside the game (a map
// name, an owner name) must never reach a path outside the writable directory, and a save that
// dies half-way must never replace the player's last good file.
#include <optional>
#include <string>

namespace base::file_store {

// A bare file name: not empty, no path separator, no "..".
bool isPlainFileName(const std::string& name);
// A relative asset name: may name sub-folders ("map/Main"), but never climbs out of the asset
// folder and is never absolute.
bool isAssetName(const std::string& name);

// The writable directory followed by name, or nothing (and a log line naming the caller) when
// name is not a plain file name.
std::optional<std::string> writablePathFor(const std::string& name, const char* caller);

// How long a write waits for the disk. The player's saves wait until the disk holds them; a copy
// the game can make again from where it came from is not worth that wait (tens of milliseconds
// on a busy disk) each time it is written, and a crash that loses it loses nothing.
enum class Durability { Synced, Rebuildable };

// The sibling file a save is written to before it replaces path.
std::string temporaryPathFor(const std::string& path);
// Writes the whole file and forces it to disk before closing it. On failure reason, when given,
// receives the step and the system's words for what went wrong ("write: No space left on device").
bool writeAndSync(const std::string& path, const unsigned char* bytes, size_t count, std::string* reason = nullptr);
// Writes the bytes beside path, then renames them over it: path holds either its old content or
// the new one, never a torn mixture (a rebuildable copy may also be lost to a crash). reason as
// for writeAndSync.
bool replaceAtomically(const std::string& path, const unsigned char* bytes, size_t count,
                       std::string* reason = nullptr, Durability durability = Durability::Synced);

} // namespace base::file_store
