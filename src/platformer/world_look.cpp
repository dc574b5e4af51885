#include "platformer/world_look.h"

#include <charconv>

namespace {

constexpr const char* kVillageSky = "common_back/rozuv_back_01.png";
constexpr const char* kVillageFar = "common_back/rozuv_loop_02.png";
constexpr const char* kForestFar = "common_back/rozuv_loop_01.png";
constexpr const char* kVillageNear = "common_back/rozuv_loop_03.png";

constexpr WorldLook kLooks[] = {
    {World::VILLAGE, kVillageSky, kVillageFar, kVillageNear, "", "sound/back/1.mp3"},
    {World::LAKE, "common_back/lake_back.png", "common_back/lake_far.png", "common_back/lake_near.png", "lake/",
     "sound/back/2.mp3"},
    {World::MOUNTAIN, "common_back/mountain_back.png", "common_back/mountain_far.png", "common_back/mountain_near.png",
     "mountain/", "sound/back/5.mp3"},
    {World::AURORA, "common_back/aurora_back.png", "common_back/aurora_far.png", "common_back/aurora_near.png",
     "aurora/", "sound/back/4.mp3"},
};

constexpr const char* kEveryBackground[] = {
    kVillageSky,         kVillageFar,   kForestFar,         kVillageNear,        kLooks[1].sky, kLooks[1].farLayer,
    kLooks[1].nearLayer, kLooks[2].sky, kLooks[2].farLayer, kLooks[2].nearLayer, kLooks[3].sky, kLooks[3].farLayer,
    kLooks[3].nearLayer, nullptr};

// The round a level plays, or -1 for a level outside the campaign.
int roundOfLevel(const std::string& mapName)
{
    if (mapName == "Main") return 0;
    if (!mapName.starts_with("Map")) return -1;
    int round = -1;
    const char* first = mapName.data() + 3;
    const char* last = mapName.data() + mapName.size();
    auto [end, error] = std::from_chars(first, last, round);
    return error == std::errc() && end == last && first != last ? round : -1;
}

} // namespace

World worldOfRound(int round)
{
    if (round >= 10) return World::AURORA;
    if (round >= 7) return World::MOUNTAIN;
    if (round >= 4) return World::LAKE;
    return World::VILLAGE;
}

WorldLook lookOfLevel(const std::string& mapName)
{
    const int round = roundOfLevel(mapName);
    WorldLook look = kLooks[static_cast<int>(worldOfRound(round))];
    // The village's last round leaves the lanes for the forest before the lake.
    if (round == 3) look.farLayer = kForestFar;
    return look;
}

const char* const* everyBackground() { return kEveryBackground; }
