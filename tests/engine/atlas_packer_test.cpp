// The atlas packer: page layout, padding, premultiplied pixels and what cannot fit.
#include <gtest/gtest.h>

#include "atlas_layout.h"
#include "atlas_page.h"

#include <tinyxml2.h>

#include <map>
#include <string>

#include <vector>

namespace {

// Checks the atlas packer stage by stage: atlas::layoutPage chooses a page size and a top-left
// corner for each picture, atlas::composePage copies premultiplied pixels to those corners, and
// atlas::frameList writes the property list that names the rectangles. Sizes, pictures and
// placements are matched by index alone, so they have to keep one order throughout. The layout
// tests share expectPaddedAndInside, which turns sizes and placements into boxes and compares each
// pair. The composing and frame list tests build their pictures with solid.
struct Box {
    int left, top, right, bottom; // right and bottom exclusive
};

// With exclusive edges a width is a plain difference: a 10 by 10 picture at (2, 2) covers pixels 2
// to 11 and gets right = bottom = 12.
Box boxOf(const atlas::ItemSize& size, const atlas::Placement& at)
{
    return {at.x, at.y, at.x + size.width, at.y + size.height};
}

// Every picture lies inside the page with the padding kept to the border and between any two.
void expectPaddedAndInside(const std::vector<atlas::ItemSize>& sizes, const atlas::PageLayout& page, int padding)
{
    // A fatal assertion leaves this helper but not the calling test. It has to come first, because
    // the loop reads placements with indexes taken from sizes.
    ASSERT_EQ(page.placements.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Box a = boxOf(sizes[i], page.placements[i]);
        EXPECT_GE(a.left, padding) << "item " << i;
        EXPECT_GE(a.top, padding) << "item " << i;
        // Equality is allowed because right is exclusive: a box with right = 12 just fits a page
        // 14 wide when the padding is 2.
        EXPECT_LE(a.right + padding, page.width) << "item " << i;
        EXPECT_LE(a.bottom + padding, page.height) << "item " << i;
        // Starting at i + 1 compares each pair once and never a box with itself.
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            const Box b = boxOf(sizes[j], page.placements[j]);
            // A gap on one axis is enough. With padding 2, a box whose right is 12 lets its
            // neighbour start at 14 but not at 13, unless the two are apart vertically.
            const bool apart = a.right + padding <= b.left || b.right + padding <= a.left ||
                               a.bottom + padding <= b.top || b.bottom + padding <= a.top;
            EXPECT_TRUE(apart) << "items " << i << " and " << j << " are closer than the padding";
        }
    }
}

TEST(AtlasLayout, KeepsPaddingAndBoundsForMixedSizes)
{
    // The last set sits on the limit: 2 + 4092 + 2 = 4096 fills the whole width, so the 10 by 10
    // picture has no room beside the wide one and must go above or below it.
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
    // The remainders scatter the sizes without random numbers, so each run packs the same set.
    // Widths stay within 16 to 105 and heights within 16 to 85; item 3 is 16 + 111 % 90 = 37 wide
    // and 16 + 159 % 70 = 35 high.
    for (int i = 0; i < 300; ++i) {
        atlas::ItemSize size{16 + (i * 37) % 90, 16 + (i * 53) % 70};
        // Each picture is charged for one strip of padding on each axis, not two, since neighbours
        // share the gap between them.
        area += static_cast<long long>(size.width + 2) * (size.height + 2);
        sizes.push_back(size);
    }
    const auto page = atlas::layoutPage(sizes);
    ASSERT_TRUE(page.has_value());
    expectPaddedAndInside(sizes, *page, 2);
    // The page must stay below one and a half times the padded area, and the two checks after it
    // keep either side under three times the other.
    EXPECT_LT(static_cast<long long>(page->width) * page->height, area * 3 / 2);
    EXPECT_LT(page->width, page->height * 3);
    EXPECT_LT(page->height, page->width * 3);
}

TEST(AtlasLayout, RefusesWhatCannotFitOnePage)
{
    // In turn: nothing to place, a zero width, a negative height, one pixel too wide (4093 + 2 + 2
    // = 4097), one too high, and four squares that even two by two need 2 * 2048 + 3 * 2 = 4102
    // pixels each way.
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

TEST(AtlasPage, PremultipliesWithRounding)
{
    // A colour becomes colour * alpha / 255, rounded to the nearest, and alpha stays as it is. At
    // alpha 128, 100 gives 50.2 and so 50, while 1 gives 0.502 and so 1, where cutting off the
    // fraction would give 0.
    const struct {
        uint8_t in[4];
        uint8_t out[4];
    } cases[] = {
        {{255, 128, 0, 255}, {255, 128, 0, 255}},
        {{255, 255, 255, 0}, {0, 0, 0, 0}},
        {{255, 100, 1, 128}, {128, 50, 1, 128}},
        {{200, 3, 255, 1}, {1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> pixel(std::begin(c.in), std::end(c.in));
        atlas::premultiply(pixel);
        EXPECT_EQ(pixel, std::vector<uint8_t>(std::begin(c.out), std::end(c.out)));
    }
}

// Builds a picture of one colour, four bytes to a pixel and not yet premultiplied.
atlas::Picture solid(const std::string& name, int width, int height, uint8_t red, uint8_t alpha)
{
    atlas::Picture picture{name, width, height, {}};
    for (int i = 0; i < width * height; ++i) picture.rgba.insert(picture.rgba.end(), {red, 10, 20, alpha});
    // one distinct pixel in the bottom-right corner shows the rows are not flipped or shifted
    picture.rgba[picture.rgba.size() - 4] = 7;
    return picture;
}

TEST(AtlasPage, CopiesEveryPictureToItsPlacementAndLeavesPaddingClear)
{
    // An alpha of 51 is a fifth of 255, so red 100 in the second picture has to arrive as 20,
    // while the opaque first picture keeps its colours.
    const std::vector<atlas::Picture> pictures = {solid("a.png", 3, 2, 200, 255), solid("b.png", 2, 4, 100, 51)};
    const auto layout = atlas::layoutPage({{3, 2}, {2, 4}});
    ASSERT_TRUE(layout.has_value());
    const auto page = atlas::composePage(pictures, *layout);
    ASSERT_EQ(page.width, layout->width);
    ASSERT_EQ(page.height, layout->height);
    EXPECT_TRUE(page.premultiplied);

    // One flag for each page pixel. Those still false after the pictures are checked must be
    // padding.
    std::vector<bool> covered(static_cast<size_t>(page.width) * page.height, false);
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto expected = pictures[i].rgba;
        // The expected bytes come from the same premultiply, whose arithmetic has its own test, so
        // this one is about positions and copying.
        atlas::premultiply(expected);
        const auto at = layout->placements[i];
        for (int y = 0; y < pictures[i].height; ++y) {
            for (int x = 0; x < pictures[i].width; ++x) {
                // Pixels count row by row: on a page 10 wide, pixel (1, 1) of a picture placed at
                // (2, 2) is 3 * 10 + 3 = 33, and its bytes start at 132.
                const size_t pagePixel = static_cast<size_t>(at.y + y) * page.width + at.x + x;
                covered[pagePixel] = true;
                const size_t source = (static_cast<size_t>(y) * pictures[i].width + x) * 4;
                for (size_t c = 0; c < 4; ++c)
                    EXPECT_EQ(page.rgba[pagePixel * 4 + c], expected[source + c]) << "picture " << i << " at " << x << "," << y;
            }
        }
    }
    for (size_t p = 0; p < covered.size(); ++p) {
        if (!covered[p]) {
            EXPECT_EQ(page.rgba[p * 4 + 3], 0) << "padding pixel " << p;
        }
    }
}

// The frame list is read by the game's sprite-frame cache, which expects this exact shape.
TEST(AtlasPage, FrameListNamesEveryFrameWithItsRectangle)
{
    // The names carry a folder and the characters that XML has to escape; after parsing they must
    // read as they do here.
    const std::vector<atlas::Picture> pictures = {solid("ResourceCommon/back_noti.png", 5, 3, 1, 255),
                                                  solid("R&D <1>.png", 2, 2, 1, 255)};
    // The layout is written by hand, so the expected rectangles do not depend on how layoutPage
    // arranges pictures.
    atlas::PageLayout layout{40, 30, {{2, 2}, {9, 2}}};
    const std::string text = atlas::frameList(pictures, layout, "rozuv_1.pvr.ccz");
    // Searching backwards from position 0 can match just at the very start, so a result of 0 means
    // that the text begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    const auto* root = document.FirstChildElement("plist")->FirstChildElement("dict");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->FirstChildElement("key")->GetText(), "frames");

    std::map<std::string, std::map<std::string, std::string>> frames;
    const auto* framesDict = root->FirstChildElement("dict");
    // A property list dictionary holds keys and values as alternating siblings, so the value of a
    // key is the element that follows it.
    for (const auto* key = framesDict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        auto& fields = frames[key->GetText()];
        const auto* dict = key->NextSiblingElement("dict");
        for (const auto* field = dict->FirstChildElement("key"); field; field = field->NextSiblingElement("key")) {
            // A boolean is an empty element without text, so its name stands in as the value; this
            // is how "rotated" comes to be "false".
            const auto* value = field->NextSiblingElement();
            fields[field->GetText()] = value->GetText() ? value->GetText() : value->Name();
        }
    }
    // Checked before the lookups by name, because operator[] on the map would quietly add an empty
    // entry for a missing frame.
    ASSERT_EQ(frames.size(), 2u);
    const auto& noti = frames["ResourceCommon/back_noti.png"];
    EXPECT_EQ(noti.at("frame"), "{{2,2},{5,3}}");
    EXPECT_EQ(noti.at("offset"), "{0,0}");
    EXPECT_EQ(noti.at("rotated"), "false");
    EXPECT_EQ(noti.at("sourceColorRect"), "{{0,0},{5,3}}");
    EXPECT_EQ(noti.at("sourceSize"), "{5,3}");
    EXPECT_EQ(frames["R&D <1>.png"].at("frame"), "{{9,2},{2,2}}");

    const auto* metadataKey = framesDict->NextSiblingElement("key");
    ASSERT_NE(metadataKey, nullptr);
    EXPECT_STREQ(metadataKey->GetText(), "metadata");
    std::map<std::string, std::string> metadata;
    const auto* metadataDict = metadataKey->NextSiblingElement("dict");
    for (const auto* field = metadataDict->FirstChildElement("key"); field; field = field->NextSiblingElement("key"))
        metadata[field->GetText()] = field->NextSiblingElement()->GetText();
    EXPECT_EQ(metadata.at("format"), "2");
    EXPECT_EQ(metadata.at("size"), "{40,30}");
    EXPECT_EQ(metadata.at("textureFileName"), "rozuv_1.pvr.ccz");
}

} // namespace
