#pragma once
// A running scene with the game controller in it and the shared atlas loaded, for widgets that
// live on the controller's layers.
#include "controller/game_controller.h"
#include "core/resource_map_editor.h"
#include "ui_test_support.h"

namespace ui_support {

class ControllerTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Every test starts on a fresh engine, so each loads the atlas it draws from.
        ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
        controller = GameController::create();
        scene->addChild(controller);
        GameController::setInstance(controller.get());
        steps(1);
    }
    void TearDown() override
    {
        GameController::setInstance(nullptr);
        SceneTest::TearDown();
        controller.reset();
    }
    engine::Node* uiLayer() const { return controller->getUINode(); }

    engine::RefPtr<GameController> controller;
};

} // namespace ui_support
