// The pause menu of a round: the clock stands still while it is open, and each choice does what
// it says.
#include <gtest/gtest.h>

#include "core/sound_effect_helper.h"
#include "level_session_support.h"
#include "platformer/pause_menu.h"
#include "ui/picture_button.h"

namespace {

using session_test::Level;
using session_test::SessionTest;

// The last list is empty because the start needs no extra data. The field is flat and wide, so
// nothing but the menu can stop the clock.
const Level kField = {{
                          "..............................................................",
                          "..............................................................",
                          "..............................................................",
                          "..............................................................",
                          "##############################################################",
                          "##############################################################",
                      },
                      {{"start", {2, 2}}},
                      {}};

class PauseMenuTest : public SessionTest {
protected:
    // Runs five frames before handing the session over, so the clock is already going when a menu
    // opens.
    LevelSession* play()
    {
        save("field", kField);
        LevelSession* s = open("field");
        step(5);
        return s;
    }
    void tap(PictureButton* button)
    {
        ASSERT_NE(button, nullptr);
        // Calls the button's callback directly, with no touch involved, and then runs one frame.
        // Tests that compare frame counts have to allow for that frame.
        button->callbackClick(button);
        step();
    }
};

TEST_F(PauseMenuTest, TheClockStandsStillWhileTheMenuIsOpenAndGoesOnAfterResume)
{
    LevelSession* s = play();
    s->openPauseMenu();
    ASSERT_NE(s->getPauseMenu(), nullptr);
    const long frames = s->frameCounter.getValue();
    step(120);
    EXPECT_EQ(s->frameCounter.getValue(), frames);
    tap(s->getPauseMenu()->getResumeButton());
    EXPECT_EQ(s->getPauseMenu(), nullptr);
    step(10);
    // A lower bound and not an exact count, because the frame inside tap may already have moved
    // the clock.
    EXPECT_GE(s->frameCounter.getValue(), frames + 10);
    EXPECT_EQ(s->getPauseCount(), 0);
}

TEST_F(PauseMenuTest, SavePointAndRoundMapAskFirstUnderTheUsualRules)
{
    // Member pointers let one loop run both buttons through the same steps; the menu closes and a
    // question takes its place.
    const struct {
        PictureButton* (PauseMenu::*button)() const;
        const char* asks;
    } cases[] = {{&PauseMenu::getSavePointButton, "Return to last Save Point"},
                 {&PauseMenu::getRoundMapButton, "Quit Game"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asks);
        // The fixture collects dialogs, so the list is emptied to make this row's question the
        // only entry.
        dialogs_.clear();
        LevelSession* s = play();
        s->openPauseMenu();
        tap((s->getPauseMenu()->*c.button)());
        EXPECT_EQ(s->getPauseMenu(), nullptr);
        ASSERT_EQ(dialogs_.size(), 1u);
        EXPECT_EQ(dialogs_[0].title, c.asks);
        // The clock must not run in the gap between the menu closing and the question being
        // answered, so it is checked again here.
        const long frames = s->frameCounter.getValue();
        step(30);
        EXPECT_EQ(s->frameCounter.getValue(), frames) << "still standing while it asks";
        dialogs_[0].buttons.at(0).onPress(); // NO
        step(2);
        EXPECT_GT(s->frameCounter.getValue(), frames);
        // Takes the old session off the scene before the next row opens its own.
        s->removeFromParent();
    }
}

TEST_F(PauseMenuTest, SwitchesMusicAndSoundsAndOffersTheControlsWhenThereAreAny)
{
    LevelSession* s = play();
    int controlsShown = 0;
    // Set before the menu opens, since the Controls button shows only when there is a handler to
    // call.
    s->onShowControls = [&] { ++controlsShown; };
    s->openPauseMenu();
    PauseMenu* menu = s->getPauseMenu();
    SoundEffectHelper* sound = SoundEffectHelper::shareSoundEffectHelper();
    // The sound helper is shared by the whole process, so its switches are noted here and put back
    // below, or later tests would start with them flipped.
    const bool music = sound->isEnableBack();
    const bool effects = sound->isEnableEffect();
    tap(menu->getMusicButton());
    tap(menu->getSoundsButton());
    EXPECT_EQ(sound->isEnableBack(), !music);
    EXPECT_EQ(sound->isEnableEffect(), !effects);
    ASSERT_TRUE(menu->getControlsButton()->isVisible());
    tap(menu->getControlsButton());
    EXPECT_EQ(controlsShown, 1);
    EXPECT_EQ(s->getPauseMenu(), menu) << "the menu waits under the panel";
    sound->setEnableBack(music);
    sound->setEnableEffect(effects);

    // Opens a second menu after the handler is gone, because the first was built while there was
    // one.
    s->closePauseMenu();
    s->onShowControls = nullptr;
    s->openPauseMenu();
    EXPECT_FALSE(s->getPauseMenu()->getControlsButton()->isVisible());
}

} // namespace
