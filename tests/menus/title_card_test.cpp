/*
 * Runs the title card inside a real director and scene, and feeds touches and keys through the
 * event dispatcher instead of calling the card. A tap or the space key makes the card open a
 * tutorial session beside itself under the UI node and hide. Leaving the session shows the card
 * again and clears its pointer to it. The controler is registered globally, so it has to be set
 * before the card is created and cleared after each test.
 */
#include <gtest/gtest.h>

#include "app/game_controler.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "menus/title_card.h"
#include "platformer/drimo_main.h"

namespace {

class TitleCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        auto& director = engine::Director::getInstance();
        director.reset();
        director.setDesignResolutionSize(960, 640);
        director.setFrameSize(960, 640);
        auto scene = engine::Scene::create();
        director.runWithScene(scene);
        controler = GameControler::create();
        scene->addChild(controler);
        GameControler::setGameControler(controler.get());
        card = TitleCard::create();
        controler->getUINode()->addChild(card);
        // One frame runs before the first input, so the card is already part of the running scene.
        director.step();
    }
    void TearDown() override
    {
        GameControler::setGameControler(nullptr);
        engine::Director::getInstance().reset();
    }
    void tap()
    {
        auto* dispatcher = engine::Director::getInstance().getEventDispatcher();
        dispatcher->handleTouchesBegin({{0, engine::Vec2(480, 320)}});
        dispatcher->handleTouchesEnd({{0, engine::Vec2(480, 320)}});
    }

    engine::RefPtr<GameControler> controler;
    engine::RefPtr<TitleCard> card;
};

TEST_F(TitleCardTest, ATapOpensTheTutorialAndLeavingItBringsTheCardBack)
{
    tap();
    DrimoMain* session = card->getSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->getParent(), controler->getUINode());
    EXPECT_FALSE(card->isVisible());

    tap(); // the card is hidden: a second tap opens nothing
    EXPECT_EQ(card->getSession(), session);

    session->clickBack();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->getSession(), nullptr);
    // Only the card is left under the UI node, so the session has removed itself.
    EXPECT_EQ(controler->getUINode()->getChildrenCount(), 1u);
}

TEST_F(TitleCardTest, SpaceOpensTheTutorialToo)
{
    engine::Director::getInstance().getEventDispatcher()->handleKeyPressed(engine::KeyCode::KEY_SPACE);
    engine::Director::getInstance().getEventDispatcher()->handleKeyReleased(engine::KeyCode::KEY_SPACE);
    EXPECT_NE(card->getSession(), nullptr);
}

} // namespace
