#pragma once
// The one legend every test uses to draw a tile grid as text, the first string the top row:
// '#' plain ground, 's' loose stone, 'S' sticky wall, 'B' brick, 'c' coin, '7' invisible solid,
// '8' invisible empty, anything else ('.') empty. '#' and 's' are the level layouts' characters.
#include <cstdint>

#include "platformer/tile_data.h"

namespace tile_legend {

// Ids 0, 1 and 4 are ground in the level files; the tests draw with the first of them.
constexpr int8_t kPlainGround = 0;

inline int8_t tileIdOf(char cell)
{
    switch (cell) {
    case '#': return kPlainGround;
    case 's': return TileData::kGround;
    case 'S': return TileData::kStickyWall;
    case 'B': return TileData::kBrick;
    case 'c': return TileData::kCoin;
    case '7': return TileData::kInvisibleSolid;
    case '8': return TileData::kInvisibleEmpty;
    default: return TileData::kEmpty;
    }
}

} // namespace tile_legend
