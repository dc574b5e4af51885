// Where the level session gives the banner its moments: the hero losing a life, and the retry
// offered from the last save point. The ad network is the recording double.
#include <gtest/gtest.h>

#include <algorithm>

#include "controller/game_controller.h"
#include "core/resource_map_editor.h"
#include "engine/plugins/plugin_manager.h"
#include "engine/testing/ads_plugin_fake.h"
#include "level_session_support.h"

namespace {

using session_test::Level;

// Rows are counted from the bottom, so the start at column 2, row 1 is the cell directly above the
// ground.
const Level kFlat = {{
                         "..............................",
                         "..............................",
                         "..............................",
                         "##############################",
                     },
                     {{"start", {2, 1}}},
                     {{}}};

class SessionAdsTest : public session_test::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Every test starts on a fresh engine, so each loads the atlas it draws from.
        ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
        auto fake = std::make_unique<engine::AdsPluginFake>();
        // The raw pointer is taken before the move gives the double away, and is good only while
        // that plugin stays installed.
        ads = fake.get();
        engine::PluginManager::getInstance().installPlugin("AdsAdmob", std::move(fake));
        controller = GameController::create();
        scene_->addChild(controller);
        GameController::setInstance(controller.get());
        controller->setEnableAds(true);
    }
    void TearDown() override
    {
        // The shared instance is cleared first, so it never points at a controller that has
        // already left the scene and lost this fixture's reference.
        GameController::setInstance(nullptr);
        controller->removeFromParent();
        controller.reset();
        engine::PluginManager::getInstance().installPlugin("AdsAdmob", nullptr);
        SessionTest::TearDown();
    }
    // The count runs from SetUp and is never reset, which is why the expectations climb 0, 1, 2, 3
    // instead of starting over after each death.
    long shows() const
    {
        return std::count_if(ads->calls.begin(), ads->calls.end(), [](const auto& c) { return c.op == "show"; });
    }

    engine::AdsPluginFake* ads = nullptr;
    engine::RefPtr<GameController> controller;
};

TEST_F(SessionAdsTest, ALostLifeAndTheRetryEachAskForTheBanner)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    // One life in hand makes the first death lead to a retry and the second to the end of the
    // round.
    s->lives = 1;
    step(5);
    EXPECT_EQ(shows(), 0);
    s->getHero()->death();
    EXPECT_EQ(shows(), 1) << "the moment the hero dies";
    // The dialog comes some frames after the death, so the banner request made at once and the one
    // made with the retry can be counted apart.
    step(70);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].title, "Failed");
    EXPECT_EQ(shows(), 2) << "with the retry from the save point";

    dialogs_[0].buttons.at(0).onPress();
    // Pressing retry may put another session in place of s, so the hero is fetched through
    // current() from here on.
    current()->getHero()->death();
    step(70);
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1].title, "Game Over");
    EXPECT_EQ(shows(), 3) << "the last life lost asks once more; the end of the round offers no retry";
}

} // namespace
