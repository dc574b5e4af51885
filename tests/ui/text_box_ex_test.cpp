// The game's text box: its looks, hiding with its panel and the editing events.
#include "ui/text_box_ex.h"

#include <gtest/gtest.h>

#include "engine/render/render_backend.h"
#include "engine/sprites/scale9_sprite.h"
#include "ui_controller_support.h"

namespace {

// Checks the text box on a panel of the UI layer: its background, how its visibility follows the
// panel and the busy indicator, and how editing events are passed on. The box catches up with such
// changes as frames go by, so a test changes the state, calls frame() and only then looks. frame()
// steps the engine once and draws the scene to an off-screen renderer.
class TextBoxTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        renderer = engine::createOffscreenRenderer(960, 640);
        panel = engine::Node::create();
        uiLayer()->addChild(panel);
        box = TextBoxEx::create(engine::Size(300, 50));
        ASSERT_NE(box, nullptr);
        box->setPosition(480, 320);
        panel->addChild(box);
    }
    void TearDown() override
    {
        // The test's own references are dropped before the base class takes the scene down, the
        // box ahead of the panel that holds it.
        box.reset();
        panel.reset();
        ControllerTest::TearDown();
    }
    void frame()
    {
        steps(1);
        engine::Director::getInstance().drawScene(*renderer);
    }

    std::unique_ptr<engine::RenderBackend> renderer;
    engine::RefPtr<engine::Node> panel;
    engine::RefPtr<TextBoxEx> box;
};

TEST_F(TextBoxTest, LooksOfTheGame)
{
    ASSERT_NE(box->getBackground(), nullptr);
    EXPECT_FLOAT_EQ(box->getBackground()->getScale(), 1.1f);
    EXPECT_GT(box->getBackground()->getOriginalSize().width, 0) << "the input picture is missing";
    // Only the 1 by 1 patch at (22, 19) stretches in both directions, so the corners keep their
    // shape at any box size.
    EXPECT_EQ(box->getBackground()->getCapInsets(), engine::Rect(22, 19, 1, 1));
    EXPECT_TRUE(box->isShown());
}

TEST_F(TextBoxTest, HidesWithItsPanelAndComesBackUnlessTheBusyIndicatorIsUp)
{
    frame();
    // Editing has to be under way before the panel hides, or the isEditing check below would hold
    // without proving anything.
    box->openKeyboard();
    panel->setVisible(false);
    frame();
    EXPECT_FALSE(box->isShown());
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isEditing()) << "its input field goes with it";

    // The count is raised before the panel returns, so there is no frame in which the box could
    // show.
    controller->increaseLoading();
    panel->setVisible(true);
    frame();
    EXPECT_FALSE(box->isVisible()) << "not while loading";
    controller->decreaseLoading();
    frame();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isShown());

    // And hidden again by a second hiding of the panel: the check was started again.
    panel->setVisible(false);
    frame();
    EXPECT_FALSE(box->isVisible());
}

TEST_F(TextBoxTest, EditingEventsReachTheOuterDelegateUnchanged)
{
    struct Outer : engine::EditBoxDelegate {
        std::vector<std::string> events;
        void editBoxEditingDidBegin(engine::EditBox*) override { events.push_back("begin"); }
        void editBoxEditingDidEnd(engine::EditBox*) override { events.push_back("end"); }
        void editBoxTextChanged(engine::EditBox*, const std::string& t) override { events.push_back("text:" + t); }
        void editBoxReturn(engine::EditBox*) override { events.push_back("return"); }
    } outer;
    box->openKeyboard();
    // This round of editing runs with no outer delegate set, and none of it may turn up in the
    // list compared at the end.
    box->closeKeyboard();
    box->setDelegate(&outer);
    EXPECT_EQ(box->getDelegate(), box.get()) << "the box stays its own delegate";
    frame();
    tap({480, 320});
    input().handleTextInput("elf");
    input().handleKeyPressed(engine::KeyCode::KEY_ENTER);
    // The whole list is compared, so the order counts too: the typed text comes as one change, and
    // return is reported before end.
    EXPECT_EQ(outer.events, (std::vector<std::string>{"begin", "text:elf", "return", "end"}));
}

} // namespace
