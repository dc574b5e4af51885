#include <gtest/gtest.h>

#include "atlas_layout.h"

#include <vector>

namespace {

struct Box {
    int left, top, right, bottom; // right and bottom exclusive
};

Box boxOf(const atlas::ItemSize& size, const atlas::Placement& at)
{
    return {at.x, at.y, at.x + size.width, at.y + size.height};
}

// Every picture lies inside the page with the padding kept to the border and between any two.
void expectPaddedAndInside(const std::vector<atlas::ItemSize>& sizes, const atlas::PageLayout& page, int padding)
{
    ASSERT_EQ(page.placements.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Box a = boxOf(sizes[i], page.placements[i]);
        EXPECT_GE(a.left, padding) << "item " << i;
        EXPECT_GE(a.top, padding) << "item " << i;
        EXPECT_LE(a.right + padding, page.width) << "item " << i;
        EXPECT_LE(a.bottom + padding, page.height) << "item " << i;
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            const Box b = boxOf(sizes[j], page.placements[j]);
            const bool apart = a.right + padding <= b.left || b.right + padding <= a.left ||
                               a.bottom + padding <= b.top || b.bottom + padding <= a.top;
            EXPECT_TRUE(apart) << "items " << i << " and " << j << " are closer than the padding";
        }
    }
}

TEST(AtlasLayout, KeepsPaddingAndBoundsForMixedSizes)
{
    const std::vector<std::vector<atlas::ItemSize>> sets = {
        {{10, 10}},
        {{64, 64}, {64, 64}, {64, 64}, {64, 64}, {64, 64}},
        {{300, 20}, {20, 300}, {1, 1}, {77, 41}, {128, 128}, {5, 200}, {200, 5}},
        {{4092, 10}, {10, 10}},
    };
    for (const auto& sizes : sets) {
        const auto page = atlas::layoutPage(sizes);
        ASSERT_TRUE(page.has_value());
        expectPaddedAndInside(sizes, *page, 2);
        EXPECT_LE(page->width, 4096);
        EXPECT_LE(page->height, 4096);
    }
}

TEST(AtlasLayout, ManySmallPicturesStayNearlySquareAndDense)
{
    std::vector<atlas::ItemSize> sizes;
    long long area = 0;
    for (int i = 0; i < 300; ++i) {
        atlas::ItemSize size{16 + (i * 37) % 90, 16 + (i * 53) % 70};
        area += static_cast<long long>(size.width + 2) * (size.height + 2);
        sizes.push_back(size);
    }
    const auto page = atlas::layoutPage(sizes);
    ASSERT_TRUE(page.has_value());
    expectPaddedAndInside(sizes, *page, 2);
    EXPECT_LT(static_cast<long long>(page->width) * page->height, area * 3 / 2);
    EXPECT_LT(page->width, page->height * 3);
    EXPECT_LT(page->height, page->width * 3);
}

TEST(AtlasLayout, RefusesWhatCannotFitOnePage)
{
    const std::vector<std::vector<atlas::ItemSize>> sets = {
        {},
        {{0, 10}},
        {{10, -1}},
        {{4093, 10}},
        {{10, 4093}},
        {{2048, 2048}, {2048, 2048}, {2048, 2048}, {2048, 2048}},
    };
    for (const auto& sizes : sets) EXPECT_FALSE(atlas::layoutPage(sizes).has_value()) << sizes.size();
}

} // namespace
