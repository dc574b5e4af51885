// The round result screen: the times shown, its buttons and its sound.
#include <gtest/gtest.h>

#include "../ui/ui_controller_support.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "menus/result_screen.h"
#include "ui/picture_button.h"

namespace {

// Builds result screens from a Summary and checks what the player gets to see: texts, visible
// parts, the ring at the better time and the unlock sound. The texts and the visibility are
// settled in initWith, so some tests read them without adding the screen to a layer. The buttons
// do nothing by themselves; they call whatever callbacks the owner has set.
class ResultScreenTest : public ui_support::ControllerTest {
protected:
    // Summary fields not set here keep their defaults. The new screen replaces the fixture's
    // reference but not the old screen's place in the layer, so a caller that shows several must
    // remove each one first.
    ResultScreen* show(int32_t round, int32_t time, int32_t oldBest)
    {
        result = engine::makeRef<ResultScreen>();
        ResultScreen::Summary summary;
        summary.round = round;
        summary.time = time;
        summary.oldBest = oldBest;
        EXPECT_TRUE(result->initWith(summary));
        result->setPosition(480, 320);
        uiLayer()->addChild(result);
        return result.get();
    }
    // The middle of the button is worked out in its own coordinates and then converted, so the tap
    // lands wherever the screen or the button stands.
    static void tapOn(engine::Node* button)
    {
        const engine::Size size = button->getContentSize();
        tap(button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        steps(1);
    }
    // The ring stands right of the label it marks, on the same line.
    static bool ringMarks(const engine::Sprite* ring, const engine::Label* label)
    {
        // The label's position is its left edge, so its width leads to its right end. A label at x
        // 100 with width 80 puts the ring at 100 + 80 + 40 = 220, and 10 above the label's own y.
        return ring->getPositionY() == label->getPositionY() + 10 &&
            ring->getPositionX() == label->getPositionX() + label->getContentSize().width + 40;
    }

    engine::RefPtr<ResultScreen> result;
};

TEST_F(ResultScreenTest, ShowsTheTimeAndMarksTheBetterOne)
{
    // An old best of 0 means there is no earlier time, so the second line stays hidden. Otherwise
    // 70 beats 83 and the old time becomes "Previous best", while 90 and an equal 83 leave it as
    // "Best": only a strictly smaller number counts as a record.
    const struct {
        const char* what;
        int32_t round, time, oldBest;
        bool secondLine;
        const char* secondCaption;
        const char* timeText;
        const char* secondText;
        bool ringOnTime;
    } cases[] = {
        {"first finish", 5, 83, 0, false, nullptr, "01:23", nullptr, true},
        {"new record", 5, 70, 83, true, "Previous best", "01:10", "01:23", true},
        {"slower", 5, 90, 83, true, "Best", "01:30", "01:23", false},
        // Faster by a fraction of a second: the whole seconds are the same.
        {"tie in whole seconds", 5, 83, 83, true, "Best", "01:23", "01:23", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResultScreen* shown = show(c.round, c.time, c.oldBest);
        EXPECT_EQ(shown->getTitleLabel()->getString(), "PASS ROUND 5");
        EXPECT_EQ(shown->getTimeValue()->getString(), c.timeText);
        EXPECT_EQ(shown->getSecondLabel()->isVisible(), c.secondLine);
        EXPECT_EQ(shown->getSecondValue()->isVisible(), c.secondLine);
        // Without a second line the expected texts are null and must not be compared.
        if (c.secondLine) {
            EXPECT_EQ(shown->getSecondLabel()->getString(), c.secondCaption);
            EXPECT_EQ(shown->getSecondValue()->getString(), c.secondText);
        }
        EXPECT_TRUE(ringMarks(shown->getRing(), c.ringOnTime ? shown->getTimeValue() : shown->getSecondValue()));
        if (c.ringOnTime) {
            EXPECT_EQ(shown->getRing()->getOpacity(), 0) << "a new record's ring fades in";
            // The ring starts fully transparent and the fade is over within 31 frames.
            steps(31);
            EXPECT_EQ(shown->getRing()->getOpacity(), 255);
        }
        // The layer would otherwise keep this screen beneath the one of the next case.
        shown->removeFromParent();
    }
}

TEST_F(ResultScreenTest, ItsButtonsRunTheCallbacksTheMapGaveIt)
{
    ResultScreen* shown = show(3, 60, 0);
    int next = 0, retry = 0, map = 0, board = 0;
    // The callback is given the screen it belongs to, which lets its owner tell where the press
    // came from.
    shown->nextCallback = [&](ResultScreen* r) {
        EXPECT_EQ(r, shown);
        ++next;
    };
    shown->retryCallback = [&](ResultScreen*) { ++retry; };
    shown->roundMapCallback = [&](ResultScreen*) { ++map; };
    shown->leaderboardCallback = [&](ResultScreen*) { ++board; };
    // Pairs each button with the counter of its callback, so a crossed connection shows as a wrong
    // count.
    const struct {
        PictureButton* button;
        int* count;
    } buttons[] = {{shown->getNextButton(), &next},
                   {shown->getRetryButton(), &retry},
                   {shown->getRoundMapButton(), &map},
                   {shown->getLeaderBoardButton(), &board}};
    for (const auto& b : buttons) {
        tapOn(b.button);
        EXPECT_EQ(*b.count, 1);
    }
    // The sum finds what the single checks miss: if Retry also ran the Next callback, Next had
    // already been checked at 1, but the total would be 5.
    EXPECT_EQ(next + retry + map + board, 4) << "each button runs its own callback only";

    shown->nextCallback = nullptr;
    tapOn(shown->getNextButton()); // nothing set: nothing happens, nothing breaks
}

TEST_F(ResultScreenTest, ShowsCoinsDeathsAndMarksAnAssistedTimeAsUnranked)
{
    // The third case has the same times as the first, a record by the numbers. The assist alone
    // turns the note into "not ranked" and hides the leaderboard button.
    const struct {
        bool assisted;
        int32_t time, oldBest;
        const char* note;
        bool leaderboard;
    } cases[] = {
        {false, 70, 83, "New record!", true},
        {false, 90, 83, nullptr, true},
        {true, 70, 83, "With assist: not ranked", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assisted);
        result = engine::makeRef<ResultScreen>();
        // The values follow the order of Summary's fields: round, time, old best, coins, deaths,
        // assisted, and whether a next round exists. Reordering the struct would change their
        // meaning here, often without a compile error.
        ResultScreen::Summary summary{4, c.time, c.oldBest, 7, 3, c.assisted, true};
        ASSERT_TRUE(result->initWith(summary));
        EXPECT_EQ(result->getCoinsValue()->getString(), "7");
        EXPECT_EQ(result->getDeathsValue()->getString(), "3");
        EXPECT_EQ(result->getNote()->isVisible(), c.note != nullptr);
        if (c.note) {
            EXPECT_EQ(result->getNote()->getString(), c.note);
        }
        EXPECT_EQ(result->getLeaderBoardButton()->isVisible(), c.leaderboard);
    }
    result = engine::makeRef<ResultScreen>();
    // The last value is false, and that is what hides the Next button.
    ASSERT_TRUE(result->initWith({13, 100, 0, 0, 0, false, false}));
    EXPECT_FALSE(result->getNextButton()->isVisible()) << "no round after the last";
    result = engine::makeRef<ResultScreen>();
    // Round 0 gets the tutorial's title instead of "PASS ROUND 0".
    ASSERT_TRUE(result->initWith({0, 14, 0, 3, 0, false, true}));
    EXPECT_EQ(result->getTitleLabel()->getString(), "TUTORIAL DONE");
}

TEST_F(ResultScreenTest, PlaysTheUnlockSound)
{
    show(2, 60, 0);
    bool played = false;
    // Looks through all recorded effects, since the unlock sound need not be the first or the sole
    // one.
    for (const auto& call : audio->callsOf("playEffect"))
        if (call.path == SoundEffectHelper::effectPath(SoundEffectHelper::kUnlockedMap)) played = true;
    EXPECT_TRUE(played);
}

} // namespace
