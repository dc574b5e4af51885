// The on-screen buttons: shown while the player plays by touch, hidden after a key or a pad
// button, and lit by whichever key holds their action.
#include <gtest/gtest.h>

#include "engine/input/key_map.h"
#include "level_session_support.h"

namespace {

using session_test::Level;
using session_test::SessionTest;

// Rows are counted from the bottom and two of them are ground, so the start in row 2 stands right
// on top.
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

class TouchControls : public SessionTest {
protected:
    void TearDown() override
    {
        // The key map is shared and outlives the session, so a remapping left behind would change
        // the keys of the tests that follow.
        engine::KeyMap::getInstance().clearBindings();
        SessionTest::TearDown();
    }
    // True only when all the controls show. For left and right the marker's parent is asked,
    // because the marker itself is visible only while its button is lit.
    static bool buttonsShown(LevelSession* s)
    {
        return s->areTouchControlsShown() && s->getLeftMarker()->getParent()->isVisible() &&
            s->getRightMarker()->getParent()->isVisible() && s->getJumpButton()->isVisible();
    }
    // A whole tap: the finger is lifted again, so no held touch carries over into the next step.
    void touch(LevelSession* s, const engine::Vec2& where)
    {
        auto finger = engine::makeRef<engine::Touch>(0, where);
        s->onTouchesBegan({finger.get()});
        s->onTouchesEnded({finger.get()});
    }
};

TEST_F(TouchControls, ShowAfterATouchHideAfterAKeyAndTheNextRoundOpensTheSameWay)
{
    save("field", kField);
    LevelSession* s = open("field");
    step(2);
    if (LevelSession::kTouchScreenOnly) GTEST_SKIP() << "a phone always shows them";
    EXPECT_FALSE(buttonsShown(s)) << "a desktop player starts at the keys";
    touch(s, engine::Vec2(480, 600));
    EXPECT_TRUE(buttonsShown(s));
    EXPECT_LT(s->getJumpButton()->getOpacity(), 160) << "see-through, so hazards behind show";

    save("next", kField);
    // The new session has had no input when it is checked, so the way of playing must have come
    // from the session before it.
    LevelSession* next = open("next");
    step(2);
    EXPECT_TRUE(buttonsShown(next)) << "still playing by touch";
    next->onKeyPressed(engine::KeyCode::KEY_RIGHT_ARROW);
    next->onKeyReleased(engine::KeyCode::KEY_RIGHT_ARROW);
    EXPECT_FALSE(buttonsShown(next));
    // The arrow key has just hidden the buttons. The touch brings them back, so that the Escape
    // press has something to hide.
    touch(next, engine::Vec2(100, 100));
    next->onKeyPressed(engine::KeyCode::KEY_ESCAPE);
    EXPECT_FALSE(buttonsShown(next)) << "a pad's Start counts as a key";
}

TEST_F(TouchControls, ARemappedKeyLightsItsButton)
{
    save("field", kField);
    LevelSession* s = open("field");
    step(2);
    engine::KeyMap& keys = engine::KeyMap::getInstance();
    keys.bind(engine::KeyCode::KEY_LEFT_ARROW, {SDLK_j});
    keys.bind(engine::KeyCode::KEY_RIGHT_ARROW, {SDLK_l});
    const struct {
        engine::KeyboardKey key;
        // The marker the key should light, or null for none: D is in neither binding, so pressing
        // it must leave both dark.
        engine::Sprite* marker;
    } cases[] = {{SDLK_j, s->getLeftMarker()}, {SDLK_l, s->getRightMarker()}, {engine::keys::D, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::keyName(c.key));
        // The session is given the action's key, not the physical one, so J has to be translated
        // to the left arrow first, and again on release.
        s->onKeyPressed(keys.translate(c.key));
        // Comparing against c.marker checks both sides at once: the expected marker is lit and the
        // other is not.
        for (engine::Sprite* marker : {s->getLeftMarker(), s->getRightMarker()})
            EXPECT_EQ(marker->isVisible(), marker == c.marker);
        s->onKeyReleased(keys.translate(c.key));
        EXPECT_FALSE(c.marker && c.marker->isVisible());
    }
}

} // namespace
