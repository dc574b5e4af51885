#pragma once
// What the three kinds of area share: when the hero counts as inside, and, for the slippery and
// slow ones, the drifting particles and the sheets of ice or mud laid over the ground they cover.
#include "engine/particles/particle_system.h"
#include "engine/scene/node.h"

class Character;
class LevelObject;
class MapData;

// The hero's box against the area's box; the area's right edge itself is already outside.
bool heroInArea(const Character& hero, const engine::Node& area);

// The particles of a ground area: over the whole area when its bottom row has a gap, else over
// the area minus its bottom row, else none (a one-row area on solid ground). Null when there are
// none or the particle file is missing.
engine::ParticleSystem* addGroundParticles(LevelObject& area, const MapData& map, const char* particleFile);

// A sheet on every plain-ground cell (id 4) of the area, and of the row below it, whose cell above
// is open; the sheet hangs from the ground's top edge, lifted by `lift` and shifted by `shiftX`.
void layGroundSheets(LevelObject& area, const MapData& map, const char* sheetFrame, float shiftX, float lift);
