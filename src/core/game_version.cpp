/*
 * Splits dotted versions into whole numbers and compares them from the left, where the first
 * unequal part decides.
 */
#include "core/game_version.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

std::optional<std::vector<uint64_t>> partsOf(const std::string& version)
{
    std::vector<uint64_t> parts;
    uint64_t part = 0;
    size_t digits = 0;
    // The added dot closes the last part like the others; it also makes an empty text, "1..2" or
    // "1." fail on a part without digits.
    for (char c : version + '.') {
        if (c == '.') {
            if (digits == 0) return std::nullopt;
            parts.push_back(part);
            part = 0;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 18) {
            part = part * 10 + uint64_t(c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

} // namespace

const char* gameVersion() { return NORRIK_VERSION; }

bool isNewerVersion(const std::string& offered, const std::string& current)
{
    const auto a = partsOf(offered);
    const auto b = partsOf(current);
    if (!a || !b) return false;
    for (size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
        const uint64_t x = i < a->size() ? (*a)[i] : 0;
        const uint64_t y = i < b->size() ? (*b)[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}
