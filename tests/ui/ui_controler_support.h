#pragma once
// A running scene with the game controller in it and the shared atlas loaded, for widgets that
// live on the controller's layers.
#include "controller/game_controler.h"
#include "core/resource_map_editor.h"
#include "ui_test_support.h"

namespace ui_support {

class ControlerTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Every test starts on a fresh engine, so each loads the atlas it draws from.
        ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
        controler = GameControler::create();
        scene->addChild(controler);
        GameControler::setGameControler(controler.get());
        steps(1);
    }
    void TearDown() override
    {
        GameControler::setGameControler(nullptr);
        SceneTest::TearDown();
        controler.reset();
    }
    engine::Node* uiLayer() const { return controler->getUINode(); }

    engine::RefPtr<GameControler> controler;
};

} // namespace ui_support
