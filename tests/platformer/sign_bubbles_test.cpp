// Every sign of every round shows its whole bubble on the screen, under the head-up display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_session_support.h"
#include "platformer/objects/sign_post.h"

namespace {

using session_test::SessionTest;

class SignBubbles : public SessionTest {
protected:
    // The local reference ends with this method. The returned pointer lives on through the parent
    // that onLoaded gives the session, so the callback has to be set before initWith.
    LevelSession* openRound(const std::string& mapName)
    {
        auto session = engine::makeRef<LevelSession>();
        session->setSessionMode(LevelSession::kModeRounds);
        session->onLoaded = [this](LevelSession* s) { root_->addChild(s); };
        EXPECT_TRUE(session->initWith(nullptr, engine::Size(960, 640), mapName, -1, -1, "")) << mapName;
        return session.get();
    }

    // Positions are compared exactly, which holds because the caller computes the corner as tile
    // size times cell, without rounding.
    SignPost* signAt(LevelSession* s, const engine::Vec2& corner)
    {
        for (const LevelObjectPtr& live : s->getLiveObjects())
            if (auto* sign = dynamic_cast<SignPost*>(live.get()); sign && sign->getPosition() == corner)
                return sign;
        return nullptr;
    }
};

TEST_F(SignBubbles, EverySignOfEveryRoundShowsItsBubbleInsideTheScreenBelowTheHud)
{
    std::vector<std::string> rounds{"Main"};
    for (int n = 1; n <= 13; ++n) rounds.push_back("Map" + std::to_string(n));
    int signs = 0;
    for (const std::string& round : rounds) {
        LevelSession* s = openRound(round);
        ASSERT_NE(s, nullptr);
        MapData* map = s->getMap();
        const float tile = static_cast<float>(map->getSizeTile());
        std::vector<TileObjPtr> placed;
        map->findTileObjInRect(engine::Vec2(0, 0), map->getContentSize(), placed);
        std::vector<engine::Vec2> posts;
        // Notifications whose code lacks a quoted c are left out, so the test does not wait for a
        // bubble from them.
        for (const TileObjPtr& object : placed)
            if (object->getData().key == "notification" && object->getCodeText().find("\"c\"") != std::string::npos)
                posts.emplace_back(tile * object->getCellX(), tile * object->getCellY());
        for (const engine::Vec2& post : posts) {
            SCOPED_TRACE(round + " sign at " + std::to_string(post.x) + ", " + std::to_string(post.y));
            // One unit in from the corner puts the hero's position inside the sign's own cell and
            // not on its edge.
            s->getHero()->setPosition(post + engine::Vec2(1, 1));
            s->displayCamera(1);
            SignPost* sign = nullptr;
            ASSERT_TRUE(stepUntil(
                [&] {
                    // The sign is looked up afresh at each check, since it may not be among the
                    // live objects yet. The match stays in sign for the measurements below.
                    sign = signAt(s, post);
                    return sign && sign->getBubble()->isVisible();
                },
                5));
            ++signs;
            engine::Node* bubble = sign->getBubble();
            const engine::Rect box = bubble->getBoundingBox();
            // The bubble's box is in map coordinates, and the map moves under the camera. Going
            // through world space gives session coordinates, where the screen spans 0 to 960 and 0
            // to 640 with y growing upward.
            const engine::Vec2 low = s->convertToNodeSpace(map->convertToWorldSpace(box.origin));
            const engine::Vec2 high =
                s->convertToNodeSpace(map->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY())));
            EXPECT_GE(low.x, 0);
            EXPECT_GE(low.y, 0);
            EXPECT_LE(high.x, 960);
            EXPECT_LE(high.y, 640 - LevelSession::kHudBand) << "clear of the head-up display";
        }
        s->removeFromParent();
    }
    // Without a lower bound the test would also pass if the filter above matched no sign, since
    // the loop would then check nothing.
    EXPECT_GT(signs, 30);
}

} // namespace
