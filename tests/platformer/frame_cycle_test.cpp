// Frame animations: showing, advancing and wrapping, and the timed frame action.
#include <gtest/gtest.h>

#include <vector>

#include "platformer/frame_cycle.h"
#include "platformer/one_shot_animation.h"

namespace {

// Drives frame animations by hand, one update call at a time, and reads the result from which
// sprite is visible. The fixture gives each test a fresh FrameCycle of four sprites and keeps its
// own references to them, so shown can tell the picture's index. The last test does the same for
// OneShotAnimation, which runs on time and needs a parent node to leave.
class Frames : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            sprites_.push_back(engine::Sprite::create());
            animation_->pushBack(sprites_.back().get());
        }
    }
    // Gives -1 when no sprite is visible. A second visible one fails the test without stopping it,
    // and the later index is returned.
    int shown() const
    {
        int index = -1;
        for (size_t i = 0; i < sprites_.size(); ++i)
            if (sprites_[i]->isVisible()) {
                EXPECT_EQ(index, -1) << "one frame at a time";
                index = static_cast<int>(i);
            }
        return index;
    }
    std::vector<engine::RefPtr<engine::Sprite>> sprites_;
    engine::RefPtr<FrameCycle> animation_ = engine::makeRef<FrameCycle>();
};

TEST_F(Frames, UpdateAniShowsThenAdvancesAndWraps)
{
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        // Steps of 0.75 add up exactly in a float, so the expected pictures hang on no rounding.
        animation_->updateAni(0.75f);
        seen.push_back(shown());
    }
    // Index 0, 0.75, 1.5, 2.25, 3, 3.75, then 4.5 wraps to 0.5.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 2, 3, 3, 0}));
}

TEST_F(Frames, UpdateAni2LoopsWithinItsRangeOrStopsAtTheLast)
{
    std::vector<int> looped;
    for (int i = 0; i < 8; ++i) {
        animation_->updateAni2(0.5f, 1, 2, true);
        looped.push_back(shown());
    }
    // 1, 1.5, 2, 2.5 (shown as 2), 3 (shown as 2, the last), then past 3 back to 1.
    EXPECT_EQ(looped, (std::vector<int>{1, 1, 2, 2, 2, 1, 1, 2}));

    // The looped run leaves the index beyond 1, outside the range played next, so it has to go
    // back to the start first.
    animation_->resetFrame();
    std::vector<int> once;
    for (int i = 0; i < 6; ++i) {
        animation_->updateAni2(0.5f, 0, 1, false);
        once.push_back(shown());
    }
    EXPECT_EQ(once, (std::vector<int>{0, 0, 1, 1, 1, 1}));
    // The index itself stops at the last picture and does not creep on to 1.5 while that picture
    // stays on show.
    EXPECT_EQ(animation_->getIndext(), 1.0f);
}

TEST(ActionAni, PlaysEachFrameForItsShareOfTheDurationThenLeaves)
{
    auto parent = engine::Node::create();
    auto ani = engine::makeRef<OneShotAnimation>();
    std::vector<engine::RefPtr<engine::Sprite>> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(engine::Sprite::create());
        ani->pushBack(frames.back().get());
    }
    parent->addChild(ani);
    // Four frames in 0.4 give 0.1 each, and the first shows before any update. The elapsed time
    // then goes 0.15 (frame 1), 0.35 (frame 3, with 2 skipped) and 0.45, past the end.
    ani->startWithAction(0.4f);
    EXPECT_TRUE(frames[0]->isVisible());
    EXPECT_FALSE(frames[1]->isVisible());
    ani->update(0.15f);
    EXPECT_EQ(ani->getShownIndex(), 1);
    EXPECT_FALSE(frames[0]->isVisible());
    ani->update(0.2f);
    EXPECT_EQ(ani->getShownIndex(), 3);
    ani->update(0.1f);
    EXPECT_EQ(ani->getParent(), nullptr) << "gone past its duration";
}

} // namespace
