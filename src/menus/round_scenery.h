#pragma once
// The winter landscape behind the round map's path, laid out along the map's whole width: the sky
// ground, rows of trees and houses, the path itself, the gates between the worlds and clouds
// drifting across.
namespace engine {
class Node;
}

namespace round_scenery {

// Round 0's x on the map and the distance between two rounds.
constexpr float kLeftMargin = 380;
constexpr float kRoundStep = 300;
// The height of the path's bottom edge, on which every round stands.
constexpr float kPathY = 220;

void addGround(engine::Node* map, float width);
void addTreesAndHouses(engine::Node* map, float width);
void addPath(engine::Node* map, float width);
// A gate on the path wherever one world ends and the next begins, carrying the new world's sign.
void addWorldGates(engine::Node* map, int lastRound);
// Clouds cross the whole width in twelve screen widths' worth of seconds, then start over.
void addClouds(engine::Node* map, float width, float screenWidth);

} // namespace round_scenery
