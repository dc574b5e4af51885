// The banner ad controller: configuring the plug-in, showing, hiding and its results.
#include "services/ads_helper.h"

#include <gtest/gtest.h>

#include <memory>

#include "../ui/ui_test_support.h"
#include "core/game_settings.h"
#include "engine/testing/ads_plugin_fake.h"

namespace {

// Drives AdsHelper against a fake ads plug-in and checks what the helper asks of it. SetUp
// installs the fake under the helper's plug-in name, then creates the helper and puts it into the
// scene. Tests read the calls the fake recorded, send results back through it and let time pass
// with seconds. TearDown undoes the steps so that neither plug-in nor setting reaches the next
// test.
class AdsHelperTest : public ui_support::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        GameSettings::shared().overrideForTests(setting::kAdUnitId, "ca-app-pub-0000000000000000/0000000000");
        auto fake = std::make_unique<engine::AdsPluginFake>();
        // The manager takes ownership below, so this pointer is good only while the fake stays
        // installed.
        ads = fake.get();
        engine::PluginManager::getInstance().installPlugin(AdsHelper::kPluginName, std::move(fake));
        helper = AdsHelper::create();
        scene->addChild(helper);
    }
    void TearDown() override
    {
        // Both references to the helper are dropped while the fake still exists, because a
        // departing helper hides its banner and detaches from the plug-in.
        helper.reset();
        scene->removeAllChildren();
        engine::PluginManager::getInstance().installPlugin(AdsHelper::kPluginName, nullptr);
        GameSettings::shared().reload();
        SceneTest::TearDown();
    }
    // Counts 60 steps to the second; the 0.5 rounds, so 13.9 s gives 834 steps even if the product
    // falls just below.
    static void seconds(float s) { steps(int(s * 60 + 0.5f)); }
    size_t count(const std::string& op) const
    {
        size_t n = 0;
        for (const auto& call : ads->calls)
            if (call.op == op) ++n;
        return n;
    }

    engine::AdsPluginFake* ads = nullptr;
    engine::RefPtr<AdsHelper> helper;
};

TEST_F(AdsHelperTest, ThePlugInIsConfiguredFromTheSettingAndListenedTo)
{
    EXPECT_EQ(ads->developerInfo, (engine::AdsInfo{{"AdmobID", "ca-app-pub-0000000000000000/0000000000"}}));
    EXPECT_EQ(ads->listener, helper.get());
    EXPECT_TRUE(ads->debugMode);
    EXPECT_FALSE(helper->isEnableAds());
}

TEST_F(AdsHelperTest, BannersShowOnlyOnceSwitchedOnButHidingNeverWaits)
{
    helper->showAds();
    EXPECT_TRUE(ads->calls.empty());
    // Hiding reaches the plug-in although ads are still switched off.
    helper->hideAds();
    EXPECT_EQ(count("hide"), 1u);

    helper->setEnableAds(true);
    helper->showAds();
    ASSERT_EQ(count("show"), 1u);
    const auto& shown = ads->calls.back();
    EXPECT_EQ(shown.position, 1);
    EXPECT_EQ(shown.info, (engine::AdsInfo{{"AdmobType", "1"},
                                           {"AdmobSizeEnum", "1"},
                                           {"FlurryAdsID", "BANNER_MAIN_VC"},
                                           {"FlurryAdsSize", "2"},
                                           {"FBAdType", "1"},
                                           {"FBAdSizeEnum", "1"}}));
    EXPECT_TRUE(ads->isShowing());
}

TEST_F(AdsHelperTest, AReceivedAdHidesItselfAndAShowInBetweenCancelsThat)
{
    helper->setEnableAds(true);
    helper->showAds();
    ads->reportResult(0, "received");
    EXPECT_TRUE(logged("OnAdsResult, code : 0, msg : received"));
    seconds(10);
    helper->showAds(); // cancels the hide due at 14 s
    // Now 16 s after the first result, past the 14 s at which its hide was due.
    seconds(6);
    EXPECT_TRUE(ads->isShowing());
    ads->reportResult(0, "received");
    // The second result starts a new 14 s: the banner still shows at 13.9 and is gone at 14.1.
    seconds(13.9f);
    EXPECT_TRUE(ads->isShowing());
    seconds(0.2f);
    EXPECT_FALSE(ads->isShowing());
    // A single hide in all confirms that the first one was cancelled.
    EXPECT_EQ(count("hide"), 1u);
}

TEST_F(AdsHelperTest, FailedResultsAndPointsAreOnlyLogged)
{
    helper->setEnableAds(true);
    helper->showAds();
    ads->reportResult(3, "no fill");
    ads->reportPoints(25);
    // 20 s is longer than the 14 s after which a received ad would be hidden.
    seconds(20);
    EXPECT_TRUE(ads->isShowing());
    EXPECT_TRUE(logged("OnAdsResult, code : 3, msg : no fill"));
    EXPECT_TRUE(logged("Player get points : 25"));
}

TEST_F(AdsHelperTest, GoingAwayHidesTheBannerAndDetaches)
{
    helper->setEnableAds(true);
    helper->showAds();
    helper->removeFromParent();
    // The scene and this pointer each hold the helper, so it goes only when both let go.
    helper.reset();
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ(ads->listener, nullptr);
}

TEST_F(AdsHelperTest, WithoutTheAdsPlugInNothingHappens)
{
    // A plug-in of another type under the ads name: the helper has to check the type, not just
    // that something is installed.
    struct NotAds : engine::Plugin {};
    helper->removeFromParent();
    helper.reset();
    for (bool installOther : {false, true}) {
        engine::PluginManager::getInstance().installPlugin(
            AdsHelper::kPluginName, installOther ? std::make_unique<NotAds>() : nullptr);
        auto bare = AdsHelper::create();
        scene->addChild(bare);
        EXPECT_FALSE(bare->hasPlugin());
        bare->setEnableAds(true);
        bare->showAds();
        bare->hideAds();
        bare->onAdsResult(0, "stray");
        // Long enough for a hide started by the stray result to fall due with no ads plug-in to
        // call.
        seconds(15);
        bare->removeFromParent();
    }
}

} // namespace
