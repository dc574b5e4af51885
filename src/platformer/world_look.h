#pragma once
// The four places the campaign crosses, each with its own sky, scrolling layers, ground and music:
// the village at night (the tutorial and rounds 1-3), the frozen lake and its ice caves (4-6), the
// mountain pass (7-9) and the aurora over the North Pole (10-13). A round always looks the same.
#include <string>

enum class World { VILLAGE, LAKE, MOUNTAIN, AURORA };

struct WorldLook {
    World world = World::VILLAGE;
    const char* sky = ""; // the still picture behind everything
    const char* farLayer = ""; // the slow scrolling strip
    const char* nearLayer = ""; // the faster one in front of it
    // Folder of the atlas holding this world's ground, underside and stone frames; the village's
    // own frames sit at the top of the atlas.
    const char* groundFolder = "";
    const char* music = "";
};

// Round 0 is the tutorial.
World worldOfRound(int round);
// The look of the level a session opens: "Main" is the tutorial, "Map<n>" round n; any other
// level (a downloaded one, say) is in the village.
WorldLook lookOfLevel(const std::string& mapName);
// Every picture the looks name, for decoding ahead of the first level.
const char* const* everyBackground();
