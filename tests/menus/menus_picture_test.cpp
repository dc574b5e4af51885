// Draws the start screen, the round map and the result screen off-screen, keeps the pictures in
// the test's writable folder for a look, and checks what a broken layout would show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/sprites/layer_color.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "menus/result_screen.h"
#include "menus/round_map.h"
#include "menus/round_node.h"
#include "menus/round_scenery.h"
#include "menus/start_screen.h"
#include "menus_test_support.h"
#include "ui/dialog_frame.h"
#include "ui/layer_pan_zoom.h"
#include "ui/picture_button.h"

namespace {

// The picture's rows run from the top while the tests count y from the bottom, and a pixel takes
// four bytes. In a 960 by 640 picture, (10, 0) is row 639 and starts at byte (639 * 960 + 10) * 4
// = 2453800. Nothing checks the range, so x and y must lie inside the picture.
engine::Color4B pixelAt(const engine::RgbaImage& image, int x, int yFromBottom)
{
    const int y = image.height - 1 - yFromBottom;
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Pixels inside the box (design points, y up) that differ between two pictures.
int differingPixels(const engine::RgbaImage& a, const engine::RgbaImage& b, const engine::Rect& box)
{
    int count = 0;
    // The upper edges are left out, so a box from 0 to 960 reads columns 0 to 959. A box reaching
    // beyond the picture must not be passed in.
    for (int y = int(box.getMinY()); y < int(box.getMaxY()); ++y)
        for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
            const engine::Color4B p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            // The three colour differences are added up and small ones ignored: 10 in each channel
            // makes 30 and does not count, one more in any channel does. Alpha plays no part.
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++count;
        }
    return count;
}

// Layout is judged here by pixels and not by positions alone, since a node can report a sensible
// place and still be covered or empty.
class MenusPictureTest : public menus_support::MenusTest {
protected:
    // Whether the node shows where it claims to be: hiding it changes the picture inside its box.
    void expectDrawnInItsBox(engine::Node* node, float minShare)
    {
        // No step runs between the two drawings, so that what differs is the node with its
        // children and not some movement on the screen. The node is made visible again before any
        // check can leave the method.
        const engine::RgbaImage shown = drawFrame();
        node->setVisible(false);
        const engine::RgbaImage hidden = drawFrame();
        node->setVisible(true);
        const engine::Rect local(engine::Vec2(), node->getContentSize());
        const engine::Vec2 low = node->convertToWorldSpace(local.origin);
        // Two opposite corners are enough for an upright node; scaling by its parents is already
        // in the world positions.
        const engine::Vec2 high = node->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
        const engine::Rect box(low, engine::Size(high.x - low.x, high.y - low.y));
        ASSERT_GT(box.size.width * box.size.height, 0);
        // The share is of the box's area: for 100 by 50 points and 0.3, more than 1500 pixels must
        // change. Buttons get a higher share than labels, whose letters fill little of their box.
        EXPECT_GT(differingPixels(shown, hidden, box), int(box.size.width * box.size.height * minShare));
    }
    // The backdrop reaches every corner: nothing of the cleared surface shows.
    static void expectCornersCovered(const engine::RgbaImage& image)
    {
        // The outermost pixels of the 960 by 640 surface.
        for (auto [x, y] : {std::pair{0, 0}, {959, 0}, {0, 639}, {959, 639}}) {
            const engine::Color4B p = pixelAt(image, x, y);
            EXPECT_GT(p.r + p.g + p.b, 60) << x << "," << y;
        }
    }
};

TEST_F(MenusPictureTest, StartScreen)
{
    auto start = StartScreen::create();
    uiLayer()->addChild(start);
    steps(5 * 60);
    expectCornersCovered(drawFrame());
    // savePicture() writes whatever was drawn last. It comes before expectDrawnInItsBox(), whose
    // last drawing has the node hidden.
    savePicture("start_screen.png");
    expectDrawnInItsBox(start->getGoButton(), 0.3f);
    EXPECT_GT(start->getGoButton()->getPositionY(), 60) << "in place above the bottom edge";
}

TEST_F(MenusPictureTest, SettingsCornerOpen)
{
    auto start = StartScreen::create();
    uiLayer()->addChild(start);
    steps(5 * 60);
    const engine::Size size = start->getSettingsButton()->getContentSize();
    tap(start->getSettingsButton()->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
    steps(1);
    // Fatal, because the buttons checked below cannot show while their group is hidden.
    ASSERT_TRUE(start->getSwitchGroup()->isVisible());
    drawFrame();
    savePicture("settings_corner.png");
    for (engine::Node* button : {start->getControlsButton(), start->getFullscreenButton(), start->getMusicOnButton(),
                                 start->getEffectsOnButton()})
        expectDrawnInItsBox(button, 0.3f);
    const float goRight = start->getGoButton()->convertToWorldSpace(
        engine::Vec2(start->getGoButton()->getContentSize().width, 0)).x;
    EXPECT_LT(goRight, start->getControlsButton()->getBoundingBox().getMinX()) << "the corner keeps clear of GO";
}

TEST_F(MenusPictureTest, CreditsPanel)
{
    auto start = StartScreen::create();
    uiLayer()->addChild(start);
    steps(5 * 60);
    start->showCredits();
    drawFrame();
    steps(1);
    DialogFrame* about = nullptr;
    // showCredits() hands nothing back, so the dialog is looked up by type among the layer's
    // children.
    for (engine::Node* child : uiLayer()->getChildren())
        if (auto* d = dynamic_cast<DialogFrame*>(child)) about = d;
    ASSERT_NE(about, nullptr);
    expectCornersCovered(drawFrame());
    savePicture("credits_panel.png");
    // Checks the text below the title; the share is small because letters leave most of a label's
    // box unchanged.
    for (engine::Node* child : about->getChildren())
        if (dynamic_cast<engine::Label*>(child) && child != about->getTitleLabel()) expectDrawnInItsBox(child, 0.05f);
}

TEST_F(MenusPictureTest, RoundMap)
{
    auto previous = engine::Node::create();
    uiLayer()->addChild(previous);
    auto progress = std::make_shared<menus_support::MemoryProgressStore::Shared>();
    progress->saved.setIntegerForKey("ver", 3);
    progress->saved.setIntegerForKey("unlock", 2);
    progress->saved.setLongForKey("round_1", 83 * 60);
    progress->saved.setLongForKey("round_2", 65 * 60);
    auto map = engine::makeRef<RoundMap>();
    // The store answers the load at once, as holdAnswer is not set, so the map has its progress
    // before the first step.
    map->initWith(previous.get(), std::make_unique<menus_support::MemoryProgressStore>(progress));
    uiLayer()->addChild(map);
    steps(120);
    expectCornersCovered(drawFrame());
    savePicture("round_map.png");
    // With "unlock" at 2 the selected node is the one at index 2, the third on the map, and 480 is
    // the middle of the 960 wide screen.
    RoundNode* selected = map->getRoundNodes()[2];
    const float screenX = selected->convertToWorldSpace(engine::Vec2()).x;
    EXPECT_NEAR(screenX, 480, 2) << "the map glides to the selected round";
    expectDrawnInItsBox(selected->getSelectedButton(), 0.4f);
    expectDrawnInItsBox(selected->getTimeLabel(), 0.1f);
}

TEST_F(MenusPictureTest, RoundMapShowsWhereEachWorldBegins)
{
    auto previous = engine::Node::create();
    uiLayer()->addChild(previous);
    auto progress = std::make_shared<menus_support::MemoryProgressStore::Shared>();
    progress->saved.setIntegerForKey("ver", 3);
    progress->saved.setIntegerForKey("unlock", 13);
    auto map = engine::makeRef<RoundMap>();
    map->initWith(previous.get(), std::make_unique<menus_support::MemoryProgressStore>(progress));
    uiLayer()->addChild(map);
    steps(120);
    engine::Node* container = map->getMapLayer()->getContainer();
    // These numbers count nodes from 0, as getRoundNodes() does: for 4, the neighbours are the
    // nodes at 3 and 4 and the gate stands 3.5 round steps after the left margin.
    for (int firstRound : {4, 7, 10}) {
        SCOPED_TRACE(firstRound);
        // Halfway between the last round of one world and the first of the next.
        const float x =
            round_scenery::kLeftMargin + (static_cast<float>(firstRound) - 0.5f) * round_scenery::kRoundStep;
        engine::Node* gate = nullptr;
        // The gate is not handed out by the map, so the whole tree under it is searched, with a
        // list of nodes still to visit in place of recursion.
        std::vector<engine::Node*> nodes{map.get()};
        while (!nodes.empty() && !gate) {
            engine::Node* node = nodes.back();
            nodes.pop_back();
            for (engine::Node* child : node->getChildren()) {
                // The comparison is exact, so x above has to come out as the very same float the
                // map places its gate at. A change to the formula on either side ends in the "no
                // gate" failure below.
                if (dynamic_cast<engine::Sprite*>(child) && child->getPositionX() == x) gate = child;
                nodes.push_back(child);
            }
        }
        ASSERT_NE(gate, nullptr) << "no gate where the world begins";
        // The map glides after its container.
        const engine::Vec2 feet(gate->getContentSize().width / 2, 0);
        // Moves the container by the distance the gate's feet are from the middle: feet at 700
        // with the container at 0 give 480 - 700 + 0 = -220.
        container->setPositionX(480 - gate->convertToWorldSpace(feet).x + container->getPositionX());
        steps(90);
        EXPECT_NEAR(gate->convertToWorldSpace(feet).x, 480, 2);
        expectDrawnInItsBox(gate, 0.3f);
        const engine::Vec2 before = map->getRoundNodes()[size_t(firstRound - 1)]->convertToWorldSpace(engine::Vec2());
        const engine::Vec2 after = map->getRoundNodes()[size_t(firstRound)]->convertToWorldSpace(engine::Vec2());
        EXPECT_NEAR(gate->convertToWorldSpace(feet).x, (before.x + after.x) / 2, 1) << "halfway between the rounds";
        // Drawn once more because the check above left a picture without the gate.
        drawFrame();
        savePicture("round_map_world_" + std::to_string(firstRound) + ".png");
    }
}

TEST_F(MenusPictureTest, ResultScreen)
{
    // A plain opaque colour behind the result gives its parts something to stand out from when
    // they are hidden and compared.
    auto back = engine::LayerColor::create(engine::Color4B(60, 90, 140, 255), 960, 640);
    uiLayer()->addChild(back);
    auto result = engine::makeRef<ResultScreen>();
    result->initWith({5, 70, 83, 7, 2, false, true});
    result->setPosition(480, 320);
    uiLayer()->addChild(result);
    steps(40);
    drawFrame();
    savePicture("result_screen.png");
    expectDrawnInItsBox(result->getRing(), 0.2f);
    expectDrawnInItsBox(result->getSecondValue(), 0.1f);
}

} // namespace
