#pragma once
// Each family of level objects registers its catalogue keys with the factory from its own file,
// so that families can grow without touching each other.
class LevelObjectFactory;

// Walking and flying enemies, boxes, bricks, crumbling ledges, moving platforms, falling rocks.
void addEnemyAndBlockObjects(LevelObjectFactory& factory);
// Fire, spikes, boosters, slippery and slow areas, springboards, arrows, portals, pixel slopes.
void addHazardAndSlopeObjects(LevelObjectFactory& factory);
