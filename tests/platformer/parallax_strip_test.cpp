// The parallax backgrounds: the strip always covers the screen, its copies side by side.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "platformer/parallax_strip.h"

namespace {

TEST(ScrollingBack, StripAlwaysCoversTheScreen)
{
    auto back = engine::makeRef<ParallaxStrip>();
    back->setScaleBack(2);
    back->setParallax(0.7f);
    ASSERT_TRUE(back->initWith("common_back/rozuv_loop_03.png", 960));
    const float tile = back->getTileWidth();
    ASSERT_GT(tile, 0) << "the picture is part of the assets";
    // Finds the right edge of the last copy by taking the largest one, whatever order the children
    // are in.
    float covered = 0;
    for (engine::Node* copy : back->getStrip()->getChildren())
        covered = std::max(covered, copy->getBoundingBox().getMaxX());
    EXPECT_GT(covered, 960 + tile) << "one copy more than the screen, so a shift by up to a copy still covers it";
    float end = 0;
    // Walks the copies in child order with the edge reached so far, so each must begin exactly
    // where the one before it ended.
    for (engine::Node* copy : back->getStrip()->getChildren()) {
        // Half see-through copies must neither overlap (a bright seam) nor leave a gap.
        EXPECT_EQ(copy->getBoundingBox().getMinX(), end);
        end = copy->getBoundingBox().getMaxX();
    }
    // Covers maps pushed either way and by many picture widths. The shift has to stay above -tile
    // and at most 0, or a gap would open at one side of the screen.
    for (float mapX : {0.f, -1.f, -123.4f, -5000.f, 250.f, 8000.5f}) {
        back->updateWith(mapX);
        float x = back->getStrip()->getPositionX();
        EXPECT_LE(x, 0) << mapX;
        EXPECT_GT(x, -tile) << mapX;
    }
}

TEST(ScrollingBack, MissingPictureLeavesAStillStrip)
{
    engine::setLogQuiet(true);
    auto back = engine::makeRef<ParallaxStrip>();
    back->initWith("common_back/none.png", 960);
    // Without a picture there is no width to wrap the shift by, so an update must leave the strip
    // at 0.
    back->updateWith(-300);
    EXPECT_EQ(back->getStrip()->getPositionX(), 0);
    engine::setLogQuiet(false);
}

} // namespace
