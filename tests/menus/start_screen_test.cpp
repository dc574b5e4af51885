// The start screen: the back key's way out, the settings corner and the credits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/sound_effect_helper.h"
#include "core/string_in_game.h"
#include "engine/io/user_default.h"
#include "engine/platform/application.h"
#include "engine/text/label.h"
#include "menus/round_map.h"
#include "menus/start_screen.h"
#include "menus_test_support.h"
#include "ui/dialog_frame.h"
#include "ui/picture_button.h"

namespace {

// Each test gets a new StartScreen under the UI layer and drives it with taps, keys and steps.
// Screens and panels are found again by searching that layer, so a null from a finder means that
// the screen or panel is gone.
class StartScreenTest : public menus_support::MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        start = StartScreen::create();
        uiLayer()->addChild(start);
        steps(1);
    }
    void TearDown() override
    {
        // The fixture object outlives TearDown, so without this line its reference to the screen
        // would last beyond the base class's teardown.
        start.reset();
        MenusTest::TearDown();
    }
    // The centre is worked out in the button's own space and then converted, so the tap lands
    // right even on a button that is turned or nested, such as the Go button on its way up. The
    // step afterwards lets the screen react.
    static void tapOn(engine::Node* button)
    {
        const engine::Size size = button->getContentSize();
        tap(button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        steps(1);
    }
    static SoundEffectHelper* sound() { return SoundEffectHelper::shareSoundEffectHelper(); }
    // Looks at direct children of the UI layer only and returns the first match. The result is a
    // borrowed pointer: after a step that may close the map, call this again instead of keeping
    // the old one.
    RoundMap* roundMap() const
    {
        for (engine::Node* child : uiLayer()->getChildren())
            if (auto* map = dynamic_cast<RoundMap*>(child)) return map;
        return nullptr;
    }
    DialogFrame* panel() const
    {
        for (engine::Node* child : uiLayer()->getChildren())
            if (auto* d = dynamic_cast<DialogFrame*>(child)) return d;
        return nullptr;
    }
    // Waits out the delay at sixty steps to the second, plus 15 steps of slack, because the
    // settings button does not exist before then. A failed ASSERT leaves only this helper, which
    // is enough to keep the tap off a null button.
    void openSettingsCorner()
    {
        steps(int(StartScreen::kSettingsDelay * 60) + 15);
        ASSERT_NE(start->getSettingsButton(), nullptr);
        tapOn(start->getSettingsButton());
    }

    // Sends a whole key stroke, then draws before stepping. The order matters for a press that
    // brings up a question, and does no harm for one that closes something.
    void pressBack(engine::KeyCode key = engine::KeyCode::KEY_ESCAPE)
    {
        input().handleKeyPressed(key);
        input().handleKeyReleased(key);
        // A question captures the screen behind it from the next drawn frame.
        drawFrame();
        steps(1);
    }

    engine::RefPtr<StartScreen> start;
};

// Every back key walks the same way out: round map, start screen, quit question, and its NO.
class BackKeyTest : public StartScreenTest, public ::testing::WithParamInterface<engine::KeyCode> {};

// The three presses meet three different states, and panel() is checked after each one. A press
// handled by two screens at once would show up as a question right after the map closes.
TEST_P(BackKeyTest, LeadsFromTheRoundMapToTheQuitQuestionOneStepAtATime)
{
    // Opens the round map directly, without waiting for the Go button to rise.
    start->goOffline();
    ASSERT_NE(roundMap(), nullptr);
    pressBack(GetParam());
    EXPECT_EQ(roundMap(), nullptr) << "the round map goes back to the start screen";
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(panel(), nullptr) << "the same press does not also ask to quit";

    pressBack(GetParam());
    DialogFrame* question = panel();
    ASSERT_NE(question, nullptr) << "on the start screen the back key asks before quitting";
    EXPECT_EQ(question->getTitleLabel()->getString(), "Quit Game");

    pressBack(GetParam());
    EXPECT_EQ(panel(), nullptr) << "back on the question answers NO";
    EXPECT_TRUE(start->isVisible());
}

// The names become part of the test names, where gtest wants letters and digits and no duplicates.
// A further key needs its own branch in the choice below, or it would be called Back as well.
INSTANTIATE_TEST_SUITE_P(Keys, BackKeyTest, ::testing::Values(engine::KeyCode::KEY_ESCAPE, engine::KeyCode::KEY_BACK),
                         [](const ::testing::TestParamInfo<engine::KeyCode>& caseInfo) {
                             return std::string(caseInfo.param == engine::KeyCode::KEY_ESCAPE ? "Escape" : "Back");
                         });

TEST_F(StartScreenTest, BackClosesTheCreditsWithoutAskingToQuit)
{
    // The info button arrives with the settings corner, so the delay has to pass before it can be
    // tapped.
    steps(100);
    tapOn(start->getInfoButton());
    drawFrame();
    steps(1);
    ASSERT_NE(panel(), nullptr);
    pressBack();
    EXPECT_EQ(panel(), nullptr);
}

// The switches are an open state of the start screen rather than a panel, so the back key has to
// deal with them first. The null panel at the end proves that the press was used up there.
TEST_F(StartScreenTest, BackClosesTheOpenSettingsCornerBeforeAskingToQuit)
{
    openSettingsCorner();
    ASSERT_TRUE(start->getSwitchGroup()->isVisible());
    pressBack();
    EXPECT_FALSE(start->getSwitchGroup()->isVisible());
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(StartScreenTest, TheSettingsCornerChoosesTheLanguageAndTheAssistAndRemembersThem)
{
    openSettingsCorner();
    engine::UserDefault& defaults = engine::UserDefault::getInstance();
    EXPECT_FALSE(RoundMap::isAssistOn()) << "off by default";
    tapOn(start->getAssistButton());
    EXPECT_TRUE(RoundMap::isAssistOn());
    tapOn(start->getAssistButton());
    // The fallback is true, the opposite of what is expected. A missing entry would therefore
    // fail, and only a stored false passes.
    EXPECT_FALSE(defaults.getBoolForKey(RoundMap::kAssistKey, true));

    StringInGame* strings = StringInGame::sharedStringInGame();
    // The button goes round two languages: the first tap gives Vietnamese, the second English
    // again. The stored code and the text from tr() change with the same tap, with no restart
    // between.
    tapOn(start->getLanguageButton());
    EXPECT_EQ(strings->getLanguage(), StringInGame::kVietnamese);
    EXPECT_EQ(defaults.getStringForKey(StringInGame::kLanguageKey), "vi");
    EXPECT_EQ(tr("Retry"), "Chơi lại");
    tapOn(start->getLanguageButton());
    EXPECT_EQ(strings->getLanguage(), StringInGame::kEnglish);
    EXPECT_EQ(defaults.getStringForKey(StringInGame::kLanguageKey), "en");
}

// A second initWith() must return false and add nothing, neither now nor later. The later part
// needs the wait: a second scheduled corner would only show after the delay, as eight new children
// instead of four.
TEST_F(StartScreenTest, IsBuiltOnceHoweverOftenItIsInitialised)
{
    const size_t children = start->getChildrenCount();
    EXPECT_FALSE(start->initWith());
    EXPECT_EQ(start->getChildrenCount(), children);
    steps(3 * 60);
    EXPECT_EQ(start->getChildrenCount(), children + 4) << "one settings corner: close, settings, switches, info";
}

TEST_F(StartScreenTest, TheSettingsCornerAppearsAfterAMomentAndOpensAndCloses)
{
    // With the one step from SetUp this makes 81 steps, about 1.35 seconds, and the button must
    // still be missing. The 15 steps below bring it to 96, or 1.6 seconds, so a changed delay has
    // to stay between the two or these numbers must move with it.
    steps(80);
    EXPECT_EQ(start->getSettingsButton(), nullptr);
    steps(15);
    ASSERT_NE(start->getSettingsButton(), nullptr);
    EXPECT_TRUE(start->getSettingsButton()->isVisible());
    EXPECT_FALSE(start->getCloseButton()->isVisible());
    EXPECT_FALSE(start->getSwitchGroup()->isVisible());
    EXPECT_TRUE(start->getInfoButton()->isVisible());
    EXPECT_FALSE(sound()->isMusicPlaying());

    tapOn(start->getSettingsButton());
    EXPECT_FALSE(start->getSettingsButton()->isVisible());
    EXPECT_TRUE(start->getCloseButton()->isVisible());
    EXPECT_TRUE(start->getSwitchGroup()->isVisible());
    // The current path says which track is chosen, and the audio check below says that it is
    // really sounding. They can differ: with music switched off the path still changes while
    // nothing plays.
    EXPECT_EQ(sound()->getPathBackgroundCurrent(), StartScreen::kMenuMusic) << "the menu music starts here";
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    tapOn(start->getCloseButton());
    EXPECT_TRUE(start->getSettingsButton()->isVisible());
    EXPECT_FALSE(start->getCloseButton()->isVisible());
    EXPECT_FALSE(start->getSwitchGroup()->isVisible());
}

TEST_F(StartScreenTest, TheSwitchesTurnMusicAndEffectsOffAndOnAgain)
{
    openSettingsCorner();
    // Pointers to member functions let one loop body check both switches. The first two are called
    // on the screen and the last on the sound helper.
    const struct {
        const char* what;
        PictureButton* (StartScreen::*on)() const;
        PictureButton* (StartScreen::*off)() const;
        bool (SoundEffectHelper::*enabled)() const;
    } switches[] = {
        {"music", &StartScreen::getMusicOnButton, &StartScreen::getMusicOffButton, &SoundEffectHelper::isEnableBack},
        {"effects", &StartScreen::getEffectsOnButton, &StartScreen::getEffectsOffButton,
         &SoundEffectHelper::isEnableEffect},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.what);
        PictureButton* on = (start.get()->*s.on)();
        PictureButton* off = (start.get()->*s.off)();
        ASSERT_TRUE((sound()->*s.enabled)()) << "both switches are on at every start";
        EXPECT_TRUE(on->isVisible());
        EXPECT_FALSE(off->isVisible());
        // The pair shares one place and only visibility decides which is seen, so a tap there
        // always meets the button for the present state.
        EXPECT_EQ(on->getPosition(), off->getPosition());

        tapOn(on);
        EXPECT_FALSE((sound()->*s.enabled)());
        EXPECT_FALSE(on->isVisible());
        EXPECT_TRUE(off->isVisible());

        // Besides testing the way back, this leaves the switch on, so the next row starts with
        // nothing muted.
        tapOn(off);
        EXPECT_TRUE((sound()->*s.enabled)());
        EXPECT_TRUE(on->isVisible());
        EXPECT_FALSE(off->isVisible());
    }
    EXPECT_LT(start->getMusicOnButton()->getPositionX(), start->getEffectsOnButton()->getPositionX());
    EXPECT_LT(start->getEffectsOnButton()->getPositionX(), start->getCloseButton()->getPositionX());
}

// An application that never runs: it only holds the fullscreen wish, as a headless run does.
class IdleApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
};

TEST_F(StartScreenTest, TheFullscreenSwitchAsksTheWindowAndShowsWhatItGot)
{
    // The application is never handed to the screen; that it exists is enough for the switch to
    // reach it. Being local, it is gone before TearDown releases the screen.
    IdleApplication app;
    openSettingsCorner();
    PictureButton* fullscreen = start->getFullscreenButton();
    PictureButton* windowed = start->getWindowedButton();
    // This pair works the other way round from the music and effects switches: the visible button
    // names what a tap will ask for, not the present state. In a window, the fullscreen button
    // shows.
    EXPECT_TRUE(fullscreen->isVisible());
    EXPECT_FALSE(windowed->isVisible());
    EXPECT_EQ(fullscreen->getPosition(), windowed->getPosition());
    EXPECT_LT(fullscreen->getPositionX(), start->getMusicOnButton()->getPositionX()) << "left of the music switch";

    tapOn(fullscreen);
    EXPECT_TRUE(app.isFullscreen());
    EXPECT_FALSE(fullscreen->isVisible());
    EXPECT_TRUE(windowed->isVisible());

    tapOn(windowed);
    EXPECT_FALSE(app.isFullscreen());
    EXPECT_TRUE(fullscreen->isVisible());

    // F11 switches behind the corner's back; opening it again shows the window as it is.
    tapOn(start->getCloseButton());
    app.setFullscreen(true);
    tapOn(start->getSettingsButton());
    EXPECT_TRUE(windowed->isVisible());
    EXPECT_FALSE(fullscreen->isVisible());

    // And while it is open, the switch follows at once.
    app.setFullscreen(false);
    // No step runs after setFullscreen(), so the buttons must have changed within that call and
    // not at the next update.
    EXPECT_TRUE(fullscreen->isVisible());
    EXPECT_FALSE(windowed->isVisible());
}

// There is nothing to carry out the request here. The buttons must not swap on the tap alone,
// since they show the state that was reached.
TEST_F(StartScreenTest, WithoutAnApplicationTheFullscreenSwitchStaysOnWindowed)
{
    openSettingsCorner();
    tapOn(start->getFullscreenButton());
    EXPECT_TRUE(start->getFullscreenButton()->isVisible());
    EXPECT_FALSE(start->getWindowedButton()->isVisible());
}

TEST_F(StartScreenTest, MusicSwitchedOffKeepsTheRoundMapSilent)
{
    openSettingsCorner();
    tapOn(start->getMusicOnButton());
    ASSERT_FALSE(sound()->isEnableBack());
    start->goOffline();
    // Long enough for the map to change the track: the Go button test still finds the menu music
    // 32 steps after its tap. Checking earlier would only see the old path.
    steps(40);
    EXPECT_EQ(sound()->getPathBackgroundCurrent(), RoundMap::kMusic);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(StartScreenTest, GoOpensTheRoundMapAndItsBackButtonComesBackHere)
{
    PictureButton* go = start->getGoButton();
    EXPECT_LT(go->getPositionY(), 0) << "the button starts below the screen";
    // Four seconds let the button finish rising and turning, which the zero rotation below
    // confirms before it is tapped.
    steps(4 * 60);
    EXPECT_FLOAT_EQ(go->getRotation(), 0);
    tapOn(go);
    RoundMap* map = roundMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getPreviousScreen(), start.get());
    EXPECT_FALSE(start->isVisible());
    // The start screen stays in place behind the map, hidden and paused, and the map keeps it as
    // its previous screen. The back button must undo both, or the screen would return visible but
    // frozen.
    EXPECT_TRUE(start->isPaused());
    ASSERT_NE(map->getProgress(), nullptr);
    EXPECT_EQ(map->getProgress()->getSelectedRound(), 0);
    steps(31);
    EXPECT_EQ(sound()->getPathBackgroundCurrent(), StartScreen::kMenuMusic) << "the map's music follows shortly";

    tapOn(map->getBackButton());
    EXPECT_EQ(roundMap(), nullptr);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(start->isPaused());
}

TEST_F(StartScreenTest, TheGoButtonWorksWhileItIsStillRising)
{
    // Together with SetUp this is step 193, in the middle of the turn from -90 to 0 degrees. The
    // two ASSERTs guard that timing: on a button already at rest the tap would prove nothing new.
    steps(3 * 60 + 12);
    PictureButton* go = start->getGoButton();
    ASSERT_GT(go->getRotation(), -90);
    ASSERT_LT(go->getRotation(), 0);
    tapOn(go);
    EXPECT_NE(roundMap(), nullptr);
}

TEST_F(StartScreenTest, TheCreditsCloseOnATapOutsideButNotOnThePanel)
{
    steps(100);
    tapOn(start->getInfoButton());
    drawFrame();
    steps(1);
    DialogFrame* about = panel();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->getTitleLabel()->getString(), "\nABOUT");

    // The middle of the panel is the clearest inside point. The same pointer must come back
    // afterwards, so a panel closed and opened anew would not pass.
    tap(about->convertToWorldSpace(
        engine::Vec2(about->getContentSize().width * 0.5f, about->getContentSize().height * 0.5f)));
    steps(2);
    EXPECT_EQ(panel(), about);

    // A point near the left edge, clear of the panel.
    tap(engine::Vec2(20, 620));
    steps(2);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_TRUE(start->isVisible()) << "the hidden screen comes back with the panel gone";
}

// The credits name the game, its font and every library the game is built on, each with its
// licence, and every line stays on the panel.
TEST_F(StartScreenTest, TheCreditsNameTheFontAndTheLibrariesWithTheirLicences)
{
    steps(100);
    tapOn(start->getInfoButton());
    drawFrame();
    steps(1);
    DialogFrame* about = panel();
    ASSERT_NE(about, nullptr);
    std::string texts;
    std::vector<engine::Label*> labels;
    // The lambda calls itself to reach labels at every depth, which is why it is a std::function
    // captured by reference. The title is left out of the list, and the line break after each text
    // keeps a credit from matching across two labels.
    std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label != about->getTitleLabel()) {
                texts += label->getString() + "\n";
                labels.push_back(label);
            }
            collect(child);
        }
    };
    collect(about);
    // These are searched as parts of the text. The libsecret entry leaves its bracket open so that
    // whatever follows LGPL is accepted.
    for (const char* credit : {"Norrik", "DejaVu Sans Bold", "Bitstream Vera licence", "SDL2", "SDL_image", "SDL_ttf",
                               "SDL_mixer", "zlib licence", "tinyxml2", "jansson (MIT)", "libcurl (curl licence)",
                               "OpenSSL (Apache 2.0)", "libsecret (LGPL"})
        EXPECT_NE(texts.find(credit), std::string::npos) << credit;
    const engine::Size size = about->getContentSize();
    std::vector<engine::Rect> boxes;
    for (engine::Label* label : labels) {
        // Labels may sit inside other nodes, so both corners go through world space into the
        // panel's own space. There the panel reaches from 0 to its content size, which the four
        // bounds below rely on.
        const engine::Vec2 low = about->convertToNodeSpace(label->convertToWorldSpace(engine::Vec2()));
        const engine::Vec2 high = about->convertToNodeSpace(
            label->convertToWorldSpace(engine::Vec2(label->getContentSize().width, label->getContentSize().height)));
        SCOPED_TRACE(label->getString());
        EXPECT_GE(low.x, 0);
        EXPECT_GE(low.y, 0);
        EXPECT_LE(high.x, size.width);
        EXPECT_LE(high.y, size.height);
        const engine::Rect box(low, engine::Size(high.x - low.x, high.y - low.y));
        // Each box is compared with the earlier ones before it joins them, so every pair is tested
        // once and no box meets itself.
        for (const engine::Rect& other : boxes) EXPECT_FALSE(box.intersectsRect(other)) << "lines over each other";
        boxes.push_back(box);
    }
}

} // namespace
