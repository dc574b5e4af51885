// The edit box: typing, focus, placeholder, password and length limits and the caret.
#include "engine/widgets/edit_box.h"

#include <gtest/gtest.h>

#include "engine/input/event_dispatcher.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

// All callbacks go into one list, so a test can compare their order as well as their number. Text
// events also carry the new text, as in "text:N".
struct Recorder : EditBoxDelegate {
    std::vector<std::string> events;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { events.push_back("text:" + text); }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
};

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setLogQuiet(true);
        scene = Scene::create();
        Director::getInstance().runWithScene(scene);
        box = make({300, 200});
    }
    void TearDown() override
    {
        box.reset();
        scene.reset();
    }
    RefPtr<EditBox> make(Vec2 centre)
    {
        auto b = EditBox::create(Size(200, 40), nullptr);
        b->setFont("fonts/myriadprobold.ttf", 20);
        b->setPlaceholderFont("fonts/myriadprobold.ttf", 20);
        b->setPosition(centre);
        // Every box made here reports to the same recorder, whose events do not say which box they
        // came from.
        b->setDelegate(&recorder);
        scene->addChild(b);
        return b;
    }
    static EventDispatcher& input() { return *Director::getInstance().getEventDispatcher(); }
    static void tap(Vec2 p)
    {
        // Touch 0 goes down and up at the same point, so the tap contains no movement.
        input().handleTouchesBegin({{0, p}});
        input().handleTouchesEnd({{0, p}});
    }
    static void steps(int n)
    {
        for (int i = 0; i < n; ++i) Director::getInstance().step();
    }

    RefPtr<Scene> scene;
    RefPtr<EditBox> box;
    Recorder recorder;
};

TEST_F(EditBoxTest, TapTypeDeleteAndReturn)
{
    input().handleTextInput("x");
    EXPECT_EQ(box->getText(), "") << "typing reaches only a box that has the keyboard";
    tap({300, 200});
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(EditBox::getEditingBox(), box.get());
    input().handleTextInput("Nö");
    // The line break is dropped: the text becomes "Nör" and editing goes on, with no "return"
    // recorded until the enter key below.
    input().handleTextInput("r\n");
    EXPECT_EQ(box->getText(), "Nör");
    // "Nör" is four bytes in UTF-8. Taking off two bytes instead of two characters would leave "N"
    // and half of the "ö".
    input().handleKeyPressed(KeyCode::KEY_BACKSPACE);
    input().handleKeyPressed(KeyCode::KEY_BACKSPACE);
    EXPECT_EQ(box->getText(), "N") << "backspace removes whole characters";
    input().handleKeyPressed(KeyCode::KEY_ENTER);
    EXPECT_FALSE(box->isEditing());
    // The list starts at "begin", so the early "x" caused no callback. Enter reports "return"
    // before "end".
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"begin", "text:Nö", "text:Nör", "text:Nö", "text:N", "return", "end"}));
}

TEST_F(EditBoxTest, ATapElsewhereOrHidingEndsEditingAndOnlyOneBoxEdits)
{
    auto other = make({300, 400});
    tap({300, 200});
    // This one tap has to end editing in the first box and start it in the second.
    tap({300, 400});
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(other->isEditing());
    input().handleTextInput("a");
    EXPECT_EQ(other->getText(), "a");
    EXPECT_EQ(box->getText(), "");
    tap({800, 600});
    EXPECT_FALSE(other->isEditing());
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);

    tap({300, 200});
    // The tap above gave the box the keyboard again, so hiding it has something to take away.
    box->setVisible(false);
    EXPECT_FALSE(box->isEditing());
    tap({300, 200});
    EXPECT_FALSE(box->isEditing()) << "a hidden box does not take the keyboard";
}

TEST_F(EditBoxTest, PlaceholderPasswordAndMaximumLength)
{
    const struct {
        EditBox::InputFlag flag;
        int maxLength;
        std::string typed;
        std::string text;
        std::string shown;
    } table[] = {
        {EditBox::InputFlag::INITIAL, 0, "", "", "User name"},
        {EditBox::InputFlag::INITIAL, 4, "norrik", "norr", "norr"},
        {EditBox::InputFlag::PASSWORD, 0, "pä55", "pä55", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
    };
    for (const auto& row : table) {
        // One box serves all rows, so each pass clears the text and sets the flag and limit anew;
        // otherwise a row would start from what the last one left.
        box->setText("");
        box->setPlaceHolder("User name");
        box->setInputFlag(row.flag);
        box->setMaxLength(row.maxLength);
        box->openKeyboard();
        // With limit 4, "norrik" is cut to "norr" rather than refused. "pä55" is five bytes but
        // four characters, and shows four marks of three bytes each.
        input().handleTextInput(row.typed);
        EXPECT_EQ(box->getText(), row.text) << row.typed;
        EXPECT_EQ(box->getDisplayedText(), row.shown) << row.typed;
        EXPECT_EQ(box->isShowingPlaceholder(), row.text.empty());
        box->closeKeyboard();
    }
}

TEST_F(EditBoxTest, KeysStayWithTheBoxWhileEditingAndTheCaretBlinks)
{
    auto below = Node::create();
    // At z-order -1 the node lies under the box, so its listener comes after the box in scene
    // graph order.
    scene->addChild(below, -1);
    int heard = 0;
    auto game = EventListenerKeyboard::create();
    game->onKeyPressed = [&](KeyCode, Event*) { ++heard; };
    input().addEventListenerWithSceneGraphPriority(game, below.get());

    input().handleKeyPressed(KeyCode::KEY_SPACE);
    EXPECT_EQ(heard, 1);
    box->openKeyboard();
    input().handleKeyPressed(KeyCode::KEY_SPACE);
    EXPECT_EQ(heard, 1);

    EXPECT_TRUE(box->isCaretVisible());
    // The caret starts visible, is off after 30 steps and on again after 60, so these checks
    // depend on both the blink period and the length of a step.
    steps(30);
    EXPECT_FALSE(box->isCaretVisible());
    steps(30);
    EXPECT_TRUE(box->isCaretVisible());
    box->closeKeyboard();
    EXPECT_FALSE(box->isCaretVisible());
    input().handleKeyPressed(KeyCode::KEY_SPACE);
    EXPECT_EQ(heard, 2);
}

TEST_F(EditBoxTest, ABoxLeavingTheSceneGivesUpTheKeyboard)
{
    box->openKeyboard();
    // The fixture's own reference keeps the box alive outside the scene, so it can still be asked.
    box->removeFromParent();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    // The characters take one, two and three bytes: six in all, but a length of three.
    EXPECT_EQ(utf8Length("Nö€"), 3u);
}

} // namespace
