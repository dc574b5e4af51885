#pragma once
// Places rectangles on one atlas page. A shelf packer: pictures sorted by height go left to right
// in rows; the page width whose page has the shortest longest side is searched, so the page stays
// close to square and far from any device's texture limit. Deterministic: the same sizes always
// give the same page.
#include <optional>
#include <vector>

namespace atlas {

struct ItemSize {
    int width = 0;
    int height = 0;
};

struct Placement {
    int x = 0;
    int y = 0;
};

struct PageLayout {
    int width = 0;
    int height = 0;
    std::vector<Placement> placements; // same order as the sizes given
};

struct LayoutLimits {
    int padding = 2;   // empty pixels between pictures and around the page, so filtering never bleeds
    int maxSide = 4096; // widest and tallest page a device is sure to accept
};

// Nothing when a picture is empty or the pictures do not fit on one page within the limits.
std::optional<PageLayout> layoutPage(const std::vector<ItemSize>& sizes, const LayoutLimits& limits = {});

} // namespace atlas
