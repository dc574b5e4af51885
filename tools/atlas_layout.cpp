#include "atlas_layout.h"

#include <algorithm>
#include <numeric>

namespace atlas {
namespace {

// Shelf-packs the items (in the given order) into a page at most pageWidth wide; the returned
// layout's height is the used height. Nothing when an item is wider than the page.
std::optional<PageLayout> packShelves(const std::vector<ItemSize>& sizes, const std::vector<size_t>& order,
                                      int pageWidth, int padding)
{
    PageLayout page;
    page.placements.resize(sizes.size());
    int x = padding;
    int y = padding;
    int shelfHeight = 0;
    int usedWidth = 0;
    for (size_t index : order) {
        const ItemSize& size = sizes[index];
        if (padding + size.width + padding > pageWidth) return std::nullopt;
        if (x + size.width + padding > pageWidth) {
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        page.placements[index] = {x, y};
        x += size.width + padding;
        usedWidth = std::max(usedWidth, x);
        shelfHeight = std::max(shelfHeight, size.height);
    }
    page.width = usedWidth;
    page.height = y + shelfHeight + padding;
    return page;
}

} // namespace

std::optional<PageLayout> layoutPage(const std::vector<ItemSize>& sizes, const LayoutLimits& limits)
{
    if (sizes.empty()) return std::nullopt;
    int widest = 0;
    for (const ItemSize& size : sizes) {
        if (size.width <= 0 || size.height <= 0) return std::nullopt;
        widest = std::max(widest, size.width);
    }
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Tallest first keeps each shelf's wasted space small; ties broken by width then input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].height != sizes[b].height) return sizes[a].height > sizes[b].height;
        return sizes[a].width > sizes[b].width;
    });

    // The smallest longest side wins (that is what a device's texture limit looks at), then the
    // smallest area.
    std::optional<PageLayout> best;
    constexpr int kWidthStep = 16;
    for (int width = widest + 2 * limits.padding; width <= limits.maxSide + kWidthStep - 1; width += kWidthStep) {
        const int pageWidth = std::min(width, limits.maxSide);
        auto page = packShelves(sizes, order, pageWidth, limits.padding);
        if (!page || page->height > limits.maxSide) continue;
        const int side = std::max(page->width, page->height);
        const long long area = static_cast<long long>(page->width) * page->height;
        if (best) {
            const int bestSide = std::max(best->width, best->height);
            const long long bestArea = static_cast<long long>(best->width) * best->height;
            if (side > bestSide || (side == bestSide && area >= bestArea)) continue;
        }
        best = std::move(page);
        if (pageWidth == limits.maxSide) break;
    }
    return best;
}

} // namespace atlas
