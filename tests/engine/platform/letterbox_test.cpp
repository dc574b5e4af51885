// The letterbox: where the screens' area sits in any window, and points mapped back through it.
#include <gtest/gtest.h>

#include "../../support/case_name.h"
#include "engine/platform/letterbox.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// One window and one area with the fit they should give. Window y counts down and design y counts
// up, so the viewport's bottom left corner is design (0, 0).
struct FitCase {
    const char* name;
    Size window;
    Size area;
    Rect viewport;
    // A window point (y down) and where it lands on the design area (y up).
    Vec2 windowPoint;
    Vec2 designPoint;
};

// The smaller of the two ratios sets the scale. For 1920x1200 and 1120x630 that is 1920/1120,
// about 1.714, against 1.905, so the height becomes 1080 and the spare 120 pixels make two bars of
// 60. A 1001 wide window gets a 961 wide viewport at 20, which leaves 20 on each side.
const FitCase kFitCases[] = {
    {"same shape fills the window", {960, 640}, {960, 640}, {0, 0, 960, 640}, {480, 320}, {480, 320}},
    {"twice the size scales evenly", {1920, 1280}, {960, 640}, {0, 0, 1920, 1280}, {0, 1280}, {0, 0}},
    {"a wider window has bars left and right", {1280, 640}, {960, 640}, {160, 0, 960, 640}, {160, 640}, {0, 0}},
    {"a taller window has bars above and below", {960, 960}, {960, 640}, {0, 160, 960, 640}, {960, 160}, {960, 640}},
    {"a wide area in a taller desktop", {1920, 1200}, {1120, 630}, {0, 60, 1920, 1080}, {960, 600}, {560, 315}},
    {"odd pixels leave the bars whole", {1001, 640}, {960, 640}, {20, 0, 961, 640}, {20, 640}, {0, 0}},
    {"a point on a bar lands outside the area", {1280, 640}, {960, 640}, {160, 0, 960, 640}, {80, 320}, {-80, 320}},
    {"a minimised window has nothing to show", {0, 0}, {960, 640}, {0, 0, 0, 0}, {10, 10}, {0, 0}},
};

class LetterboxFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LetterboxFit, PlacesTheAreaAndMapsPointsBackThroughTheSameFit)
{
    const FitCase& c = GetParam();
    const engine::Letterbox box = engine::fitLetterbox(c.window, c.area);
    EXPECT_EQ(box.viewport, c.viewport);
    // The minimised window reaches this call with an empty viewport, so the mapping has to give
    // (0, 0) without dividing by a zero scale.
    const Vec2 p = box.toDesign(c.windowPoint.x, c.windowPoint.y);
    EXPECT_NEAR(p.x, c.designPoint.x, 0.01f);
    EXPECT_NEAR(p.y, c.designPoint.y, 0.01f);
}

// GoogleTest takes only letters, digits and underscores in a case name, so the spaced names need a
// generator.
INSTANTIATE_TEST_SUITE_P(Windows, LetterboxFit, ::testing::ValuesIn(kFitCases), CaseNamedByWords());

TEST(Letterbox, TheCentreOfTheWindowIsTheCentreOfTheAreaWhateverTheShape)
{
    const Size area(960, 640);
    // None of these shapes matches 3:2 exactly, and the tolerance of 0.6 leaves room for bars
    // rounded to whole pixels.
    for (Size window : {Size(1440, 720), Size(700, 1200), Size(3440, 1440), Size(961, 641)}) {
        const Vec2 centre = engine::fitLetterbox(window, area).toDesign(window.width * 0.5f, window.height * 0.5f);
        EXPECT_NEAR(centre.x, 480, 0.6f) << window.width << "x" << window.height;
        EXPECT_NEAR(centre.y, 320, 0.6f) << window.width << "x" << window.height;
    }
}

struct AreaCase {
    const char* name;
    Size window;
    float visibleWidth;
};

// The width is 640 times the window's shape, held between 960 and 20:9. 1280x720 gives about
// 1137.8; 800x800 would give 640 and is raised to 960; 3000x1000 would give 1920 and stops at
// about 1422.2.
const AreaCase kAreaCases[] = {
    {"the design shape shows the design", {960, 640}, 960},
    {"a wide window widens the area", {1280, 720}, 640.0f * 1280 / 720},
    {"a square window still shows the whole design width", {800, 800}, 960},
    {"an ultra wide window stops at the widest phones", {3000, 1000}, 640.0f * 20 / 9},
    {"no window shows the design", {0, 0}, 960},
};

class VisibleArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(VisibleArea, KeepsTheDesignHeightAndFollowsTheWindowWithinThePhoneShapes)
{
    const Size area = engine::visibleAreaForWindow(GetParam().window, Size(960, 640));
    EXPECT_NEAR(area.width, GetParam().visibleWidth, 0.01f);
    EXPECT_EQ(area.height, 640);
}

INSTANTIATE_TEST_SUITE_P(Windows, VisibleArea, ::testing::ValuesIn(kAreaCases), CaseNamedByWords());

} // namespace
