#pragma once
// Checked reads for level files that may come from outside the game. The plain readers of
// base::Data answer 0 past the end, which would let a cut-off file pass as a map full of zeros;
// these answer false instead so the loader can stop.
#include <string>

#include "data/data.h"

namespace level_reader {

bool readInt(base::Data& data, int& out);
// A 16-bit-prefixed string whose bytes must all be present.
bool readString(base::Data& data, std::string& out);

} // namespace level_reader
