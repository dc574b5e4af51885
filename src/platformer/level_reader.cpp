/*
 * Each reader checks the bytes left before reading, so a caller can chain calls and stop at the
 * first false.
 */
#include "platformer/level_reader.h"

namespace level_reader {

bool readInt(base::Data& data, int& out)
{
    if (data.getSize() < 4) return false;
    out = data.readInt32();
    return true;
}

bool readString(base::Data& data, std::string& out)
{
    if (data.getSize() < 2) return false;
    int count = data.readShort();
    if (count < 0 || data.getSize() < count) return false;
    out.assign(static_cast<size_t>(count), '\0');
    // A zero length succeeds without calling readBytes.
    return count == 0 || data.readBytes(out.data(), count) == count;
}

} // namespace level_reader
