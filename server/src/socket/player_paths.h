#pragma once
// Which names a player may log in under and which server files a player may touch. A name ends
// up in file paths ("varnuser/<name>") and in other players' screens, so it is held to a short
// list of characters; a path is allowed only in the few shapes the game uses.
#include <string>

namespace server {

constexpr std::size_t kMaxPlayerNameLength = 48;

// 1 to kMaxPlayerNameLength bytes of letters, digits, ' ', '_', '-', '.' and UTF-8 letters
// (bytes from 0x80 up), not starting with '.' or ' ' and never "..".
bool isValidPlayerName(const std::string& name);

// The player's own data file, "varnuser/<player>".
std::string playerDataPath(const std::string& player);

// Saves go only to the player's own data file.
bool maySaveFile(const std::string& player, const std::string& path);
// Loads: the own data file, or the server copy of a map, "mapdrimo/<owner>.<map>".
bool mayLoadFile(const std::string& player, const std::string& path);

}  // namespace server
