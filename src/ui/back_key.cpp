#include "ui/back_key.h"

#include <climits>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/director.h"

bool isBackKey(engine::KeyCode key)
{
    return key == engine::KeyCode::KEY_ESCAPE || key == engine::KeyCode::KEY_BACK;
}

namespace {

// A screen kept for later (a form frame behind its sibling, a panel put away) is still running,
// but the player cannot see what its back would do.
bool isShown(const engine::Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

} // namespace

engine::RefPtr<engine::EventListenerKeyboard> listenForBack(engine::Node* node, std::function<void()> onBack)
{
    auto listener = engine::EventListenerKeyboard::create();
    // Acting on the release keeps the press from reaching whatever appears in the closed
    // screen's place.
    listener->onKeyReleased = [node, onBack = std::move(onBack)](engine::KeyCode key, engine::Event* event) {
        if (!isBackKey(key) || !isShown(node)) return;
        event->stopPropagation();
        onBack();
    };
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

void listenForBackBeforeChildren(engine::Node* parent, std::function<void()> onBack)
{
    auto first = engine::Node::create();
    parent->addChild(first, INT_MAX);
    listenForBack(first.get(), std::move(onBack));
}
