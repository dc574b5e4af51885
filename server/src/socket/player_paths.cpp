/*
 * Decides by text alone which names and file paths are allowed, without looking at storage. Every
 * path rule rests on isValidPlayerName: its bytes leave out '/' and '\', so an accepted name
 * cannot add a folder to a path.
 */
#include "socket/player_paths.h"

namespace server {
namespace {

bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-' || c == '.' || c >= 0x80;
}

const std::string kDataFolder = "varnuser/";
const std::string kMapFolder = "mapdrimo/";

}  // namespace

bool isValidPlayerName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxPlayerNameLength) return false;
    if (name.front() == '.' || name.front() == ' ') return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (!isNameByte(c)) return false;
    return true;
}

std::string playerDataPath(const std::string& player) { return kDataFolder + player; }

bool maySaveFile(const std::string& player, const std::string& path)
{
    return isValidPlayerName(player) && path == playerDataPath(player);
}

bool mayLoadFile(const std::string& player, const std::string& path)
{
    if (maySaveFile(player, path)) return true;
    if (path.compare(0, kMapFolder.size(), kMapFolder) != 0) return false;
    // The owner is a player name and so may hold dots itself: the map name is what follows the
    // last dot.
    const std::string rest = path.substr(kMapFolder.size());
    // For "mapdrimo/a.b.c" the rest is "a.b.c", which splits into owner "a.b" and map "c". A map
    // name therefore cannot hold a dot, and an empty owner or map fails the name check.
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string::npos) return false;
    return isValidPlayerName(rest.substr(0, dot)) && isValidPlayerName(rest.substr(dot + 1));
}

}  // namespace server
