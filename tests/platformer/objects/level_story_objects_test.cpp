// Exits, checkpoints, signs and event triggers in a playing session.
#include <gtest/gtest.h>

#include "../level_session_support.h"
#include "platformer/objects/checkpoint.h"
#include "platformer/objects/event_trigger.h"
#include "platformer/objects/exit_pipe.h"
#include "platformer/objects/sign_post.h"

namespace {

using session_test::Level;
using session_test::SessionTest;

// Builds a flat level with its ground top at y = 80. Callers give one link per object in the same
// order and leave out the start, which is added here.
Level flatWith(std::vector<std::pair<std::string, std::pair<int, int>>> objects, std::vector<Level::Links> links)
{
    Level level{{
                    "........................................",
                    "........................................",
                    "........................................",
                    "........................................",
                    "########################################",
                    "########################################",
                },
                std::move(objects),
                std::move(links)};
    level.objects.insert(level.objects.begin(), {"start", {2, 2}});
    // Objects and links are matched by index, so the start needs an empty link in front as well.
    // Without it each link would slip to the object before its own.
    level.links.insert(level.links.begin(), Level::Links{});
    return level;
}

// Returns the first live object of the type, or null. An object that has been put back out of
// range is not in this list, so null also shows that it is no longer live.
template <class T> T* liveOf(LevelSession* session)
{
    for (const LevelObjectPtr& live : session->getLiveObjects())
        if (auto* found = dynamic_cast<T*>(live.get())) return found;
    return nullptr;
}

// An exit that leads nowhere must vanish completely: it is neither live nor left among the map's
// objects, and it has not filled its cells.
TEST_F(SessionTest, ExitWithoutALinkMapNeverComesAlive)
{
    save("nolink", flatWith({{"end", {6, 2}}}, {{}}));
    LevelSession* s = open("nolink");
    step(2);
    EXPECT_EQ(liveOf<ExitPipe>(s), nullptr);
    EXPECT_EQ(s->getMap()->findTileObjByKey("end"), nullptr) << "taken out and dropped";
    EXPECT_EQ(s->getMap()->getTileIdData(6, 2), -1) << "and its cells stay open";
}

// The exit takes two columns and two rows from cell (10, 2), so its top is at y = 160, where the
// hero starts. He is centred first, then sinks, and the round ends after that.
TEST_F(SessionTest, ExitToAnotherMapEndsTheRoundOnceTheHeroHasSunkIn)
{
    save("exit", flatWith({{"end", {10, 2}}}, {{"Map1", 0, 0, ""}}));
    LevelSession* s = open("exit", 10, 4);
    // Round play reads its maps from the assets; this one is in the writable directory.
    s->setSessionMode(LevelSession::kModeRounds);
    ASSERT_TRUE(stepUntil([&] { return liveOf<ExitPipe>(s) != nullptr; }, 3));
    EXPECT_EQ(s->getMap()->getTileIdData(11, 3), TileData::kInvisibleSolid) << "the exit is solid";
    ASSERT_TRUE(stepUntil([&] { return !s->getHero()->control; }, 10)) << "standing on the exit takes control";
    EXPECT_EQ(liveOf<ExitPipe>(s)->getState(), ExitPipe::kCentering);
    ASSERT_TRUE(stepUntil([&] { return finished_ == 1; }, 200));
    EXPECT_EQ(s->getHero()->getPositionY(), 80) << "sunk to the exit's base";
    // His position is his left edge, so 13 is added to reach the middle of his body. The exit's
    // middle is 400 + 40 = 440.
    EXPECT_NEAR(s->getHero()->getPositionX() + 13, 440, 2) << "in the middle of the exit";
    EXPECT_EQ(s->getPauseCount(), 1);
}

// The link names the level's own map, so the hero is moved within the running session: no round is
// finished and no session is replaced.
TEST_F(SessionTest, ExitIntoTheSameMapPutsTheHeroAtTheLinkedTile)
{
    save("loop", flatWith({{"end", {10, 2}}}, {{"loop", 25, 2, ""}}));
    LevelSession* s = open("loop", 10, 4);
    ASSERT_TRUE(stepUntil([&] { return !s->getHero()->control; }, 10));
    // Control going away and coming back marks the whole passage, so the checks below see him
    // after his arrival.
    ASSERT_TRUE(stepUntil([&] { return s->getHero()->control; }, 200));
    // Cell (25, 2) times 40 points a cell.
    EXPECT_EQ(s->getHero()->getPosition(), engine::Vec2(1000, 80));
    EXPECT_EQ(liveOf<ExitPipe>(s)->getState(), ExitPipe::kArrived);
    // The exit's cells have to be solid again after he has passed through, or he could fall into
    // it next time.
    EXPECT_EQ(s->getMap()->getTileIdData(10, 2), TileData::kInvisibleSolid) << "filled again";
    EXPECT_EQ(finished_, 0);
    EXPECT_TRUE(replaced_.empty());
}

TEST_F(SessionTest, CheckpointIsTakenOnceAndARetryFromItFindsItLit)
{
    save("check", flatWith({{"save", {5, 2}}}, {{}}));
    LevelSession* s = open("check");
    // One life is left, so the death further down leads to a dialog whose first button starts the
    // retry.
    s->lives = 1;
    // Showing a direction marker steers the hero: he walks that way for as long as it is visible.
    s->getRightMarker()->setVisible(true);
    ASSERT_TRUE(stepUntil([&] { return saved_ == 1; }, 120));
    EXPECT_EQ(s->getSaveMap(), "check");
    EXPECT_EQ(s->getSaveX(), 5);
    EXPECT_EQ(s->getSaveY(), 2);
    ASSERT_NE(liveOf<Checkpoint>(s), nullptr);
    EXPECT_TRUE(liveOf<Checkpoint>(s)->isActive());
    s->getRightMarker()->setVisible(false);
    s->getLeftMarker()->setVisible(true);
    step(60);
    EXPECT_EQ(saved_, 1) << "walking back over it saves nothing more";

    s->getHero()->death();
    ASSERT_TRUE(stepUntil([&] { return !dialogs_.empty(); }, 80));
    dialogs_[0].buttons.at(0).onPress();
    // Pressing the button has put a new session in place, so it is fetched again and the old
    // pointer is not used from here on.
    LevelSession* fresh = current();
    ASSERT_NE(fresh, s);
    // Cell (5, 2) begins at (200, 80), and the hero is set one point in from its corner.
    EXPECT_EQ(fresh->getHero()->getPosition(), engine::Vec2(201, 81)) << "back at the checkpoint";
    // Objects come alive during a frame, so the checkpoint cannot be found before one has been
    // played.
    step(1);
    ASSERT_NE(liveOf<Checkpoint>(fresh), nullptr);
    EXPECT_TRUE(liveOf<Checkpoint>(fresh)->isActive());
}

// The three triggers cover a command that opens a box, one that shows a line without a box, and
// text that cannot be parsed. The last must be passed without harm to the session.
TEST_F(SessionTest, EventsFireOnceWhenTheHeroTouchesThem)
{
    save("events", flatWith({{"event", {4, 2}}, {"event", {7, 2}}, {"event", {9, 2}}},
                            {{"", 0, 0, R"({"type": "n2", "c": "Look up!", "t": "HINT"})"},
                             {"", 0, 0, R"({"type": "n1", "c": "a line"})"},
                             {"", 0, 0, "not json"}}));
    LevelSession* s = open("events");
    s->getRightMarker()->setVisible(true);
    ASSERT_TRUE(stepUntil([&] { return !dialogs_.empty(); }, 60));
    EXPECT_EQ(dialogs_[0].title, "HINT");
    EXPECT_EQ(dialogs_[0].text, "Look up!");
    EXPECT_EQ(s->getPauseCount(), 1) << "a message box holds the session";
    const int frames = static_cast<int>(s->frameCounter.getValue());
    step(10);
    // Ten steps with an unchanged counter show that the game's own frames stand still while the
    // box is open.
    EXPECT_EQ(s->frameCounter.getValue(), frames);
    dialogs_[0].buttons.at(0).onPress();
    EXPECT_EQ(s->getPauseCount(), 0);
    // The right marker is still showing, so he walks on over the triggers in columns 7 and 9.
    step(120);
    EXPECT_EQ(dialogs_.size(), 1u) << "fired once; the line and the broken command show no box";
    // A spent trigger can still be in the live list, so it is judged by its removed flag and its
    // missing parent.
    for (const LevelObjectPtr& live : s->getLiveObjects()) {
        if (!dynamic_cast<EventTrigger*>(live.get())) continue;
        EXPECT_TRUE(live->removed) << "every trigger the hero passed is spent";
        EXPECT_EQ(live->getParent(), nullptr) << "and out of the scene";
    }
}

TEST_F(SessionTest, SignShowsItsBubbleWhileTheHeroIsThereAndFadesAfterHeLeaves)
{
    save("sign", flatWith({{"notification", {4, 2}}}, {{"", 0, 0, R"({"c": "Merry Christmas!"})"}}));
    LevelSession* s = open("sign", 4, 2);
    step(2);
    SignPost* sign = liveOf<SignPost>(s);
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(sign->getBubble(), nullptr);
    // Since the bubble is the map's child and not the sign's, it does not leave the scene with the
    // sign by itself; the sign has to take it out.
    EXPECT_EQ(sign->getBubble()->getParent(), s->getMap()) << "beside the sign, in the map";
    EXPECT_TRUE(sign->getBubble()->isVisible());
    EXPECT_TRUE(sign->getGlow()->isVisible());

    s->getRightMarker()->setVisible(true);
    // A running action on the bubble is the signal that he has left and that the wait before
    // fading has begun.
    ASSERT_TRUE(stepUntil([&] { return sign->getBubble()->getNumberOfRunningActions() > 0; }, 60));
    s->getRightMarker()->setVisible(false);
    step(90);
    EXPECT_TRUE(sign->getBubble()->isVisible()) << "lingers a moment";
    EXPECT_TRUE(stepUntil([&] { return !sign->getBubble()->isVisible(); }, sign->getReadingFrames()))
        << "gone once it could be read";
    EXPECT_FALSE(sign->getGlow()->isVisible());

    s->getLeftMarker()->setVisible(true);
    ASSERT_TRUE(stepUntil([&] { return sign->getBubble()->isVisible(); }, 120)) << "back at the sign";
    // Visibility alone is not enough after a fade: the opacity must be put back too, or the bubble
    // would return unseen.
    EXPECT_EQ(sign->getBubble()->getOpacity(), 255);

    // Holds a reference of its own, so the bubble can still be asked for its parent after the sign
    // has gone.
    engine::RefPtr<engine::Node> bubble = engine::RefPtr<engine::Node>::share(sign->getBubble());
    s->getLeftMarker()->setVisible(false);
    // Column 35, inside the level but far enough from the sign in column 4 for it to be put back.
    s->getHero()->setPositionX(1400);
    ASSERT_TRUE(stepUntil([&] { return liveOf<SignPost>(s) == nullptr; }, 60)) << "put back out of range";
    EXPECT_EQ(bubble->getParent(), nullptr) << "the bubble went with it";
}

TEST_F(SessionTest, ALongSignStaysUntilItsWordsAreReadAndItsBubbleHoldsEveryLine)
{
    const std::string words = "Thorns! Never land on them. From the side they only stop you, from below they only "
                              "bump your head, and a long sign must still show every one of its lines.";
    save("long", flatWith({{"notification", {4, 2}}}, {{"", 0, 0, R"({"c": ")" + words + R"("})"}}));
    LevelSession* s = open("long", 4, 2);
    step(2);
    SignPost* sign = liveOf<SignPost>(s);
    ASSERT_NE(sign, nullptr);
    engine::Node* bubble = sign->getBubble();
    // The text has 31 words. At 18 frames a word, 30 of them take 540 frames, which is nine
    // seconds at 60 frames a second.
    EXPECT_GT(sign->getReadingFrames(), 30 * 18) << "some 200 words a minute";
    const engine::Node* text = bubble->getChildren().at(0);
    // The text is the bubble's first child and its box is in the bubble's coordinates, so it has
    // to lie between 0 and the bubble's height.
    EXPECT_GE(text->getBoundingBox().getMinY(), 0) << "no line below the frame";
    EXPECT_LE(text->getBoundingBox().getMaxY(), bubble->getContentSize().height) << "no line above it";

    s->getRightMarker()->setVisible(true);
    // Starts at 2 for the frames already played, so the count covers the whole time the bubble has
    // been up.
    int shown = 2;
    for (; bubble->getNumberOfRunningActions() == 0 && shown < 120; ++shown) step();
    s->getRightMarker()->setVisible(false);
    // Stops 10 frames short of the reading time, counted from when the sign appeared and not from
    // when he left. With 560 reading frames and 40 shown, 510 are played here.
    step(sign->getReadingFrames() - shown - 10);
    EXPECT_TRUE(bubble->isVisible()) << "a runner passing by still gets to read it";
    EXPECT_TRUE(stepUntil([&] { return !bubble->isVisible(); }, 120));
}

// The sign itself still comes alive, so code that asks for its bubble has to expect null.
TEST_F(SessionTest, SignWithoutTextHasNoBubble)
{
    save("blank", flatWith({{"notification", {4, 2}}}, {{"", 0, 0, ""}}));
    LevelSession* s = open("blank", 4, 2);
    step(2);
    ASSERT_NE(liveOf<SignPost>(s), nullptr);
    EXPECT_EQ(liveOf<SignPost>(s)->getBubble(), nullptr);
}

} // namespace
