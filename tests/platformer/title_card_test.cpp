// A round opened from the round map shows its name and best time, and its clock waits for the
// player's first key or touch.
#include <gtest/gtest.h>

#include "engine/text/label.h"
#include "level_session_support.h"

namespace {

using session_test::Level;
using session_test::SessionTest;

const Level kField = {{
                          "..............................................................",
                          "..............................................................",
                          "..............................................................",
                          "##############################################################",
                      },
                      {{"start", {2, 1}}},
                      {}};

class TitleCard : public SessionTest {
protected:
    // Returns a pointer kept alive by root_, which adopts the session in onLoaded. The card is set
    // before initWith so that the round already opens with it.
    LevelSession* openWithCard(long bestFrames)
    {
        save("field", kField);
        auto session = engine::makeRef<LevelSession>();
        session->onLoaded = [this](LevelSession* s) { root_->addChild(s); };
        session->setTitleCard("Fire", bestFrames);
        EXPECT_TRUE(session->initWith(nullptr, engine::Size(960, 640), "field", -1, -1, ""));
        return session.get();
    }
    // Labels come back in child order and other children are passed over, so the test depends on
    // the name being added before the time.
    static std::vector<std::string> linesOf(engine::Node* card)
    {
        std::vector<std::string> lines;
        for (engine::Node* child : card->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) lines.push_back(label->getString());
        return lines;
    }
};

TEST_F(TitleCard, NamesTheRoundAndItsBestTimeWhileTheClockWaitsForTheFirstInput)
{
    const struct {
        const char* input;
        long best;
        // Times are kept in frames, 60 to the second: 83 * 60 is 4980 frames, or 83 seconds, shown
        // as 01:23. A best of 0 stands for no time yet.
        const char* bestLine;
    } cases[] = {{"key", 83 * 60, "Best time 01:23"}, {"touch", 0, "No best time yet"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        LevelSession* s = openWithCard(c.best);
        ASSERT_NE(s->getTitleCard(), nullptr);
        const auto lines = linesOf(s->getTitleCard());
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Fire");
        EXPECT_EQ(lines[1], c.bestLine);
        // A second and a half without input shows that the clock is held, not merely late to
        // start.
        step(90);
        EXPECT_EQ(s->frameCounter.getValue(), 0) << "the clock waits";
        // The std::string makes this a comparison of text; two const char pointers would compare
        // addresses.
        if (std::string(c.input) == "key") {
            s->onKeyPressed(engine::KeyCode::KEY_RIGHT_ARROW);
        } else {
            // The reference keeps the touch alive across both calls, which receive only a raw
            // pointer.
            auto finger = engine::makeRef<engine::Touch>(0, engine::Vec2(100, 100));
            s->onTouchesBegan({finger.get()});
            s->onTouchesEnded({finger.get()});
        }
        EXPECT_FALSE(s->isWaitingForStart());
        step(30);
        // Exactly 30 means that none of the 90 waiting frames were added afterwards and that no
        // frame was lost when the input arrived.
        EXPECT_EQ(s->frameCounter.getValue(), 30);
        EXPECT_EQ(s->getTitleCard(), nullptr);
        // The round is taken down so that the next case opens without this one still running under
        // the same root.
        s->removeFromParent();
    }
}

TEST_F(TitleCard, TheBackKeyOverTheCardPausesInsteadOfStarting)
{
    LevelSession* s = openWithCard(0);
    s->onKeyPressed(engine::KeyCode::KEY_ESCAPE);
    EXPECT_TRUE(s->isWaitingForStart());
}

} // namespace
