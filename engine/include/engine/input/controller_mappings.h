#pragma once
// Game pads SDL does not know by itself work through a mapping file: gamecontrollerdb.txt in the
// writable directory, one line of SDL mapping text per pad model, as the community keeps it.
#include <string>

namespace engine {

// Kept: the name the community's mapping file goes by, so players drop it in as it comes.
constexpr const char* kControllerMappingsFile = "gamecontrollerdb.txt";

struct ControllerMappingsLoad {
    bool found = false;
    // Mappings SDL took, new or replacing its own.
    int added = 0;
    // Lines for this platform that SDL refused, and the number of the first one.
    int refused = 0;
    int firstRefusedLine = 0;
};

// Hands SDL every mapping of the file meant for this platform; lines for other platforms and
// comments are passed over. A missing file is no fault; a file with refused lines is told in
// one log line and its good lines still count. The game-controller subsystem must be running.
ControllerMappingsLoad loadControllerMappings(const std::string& path);

} // namespace engine
