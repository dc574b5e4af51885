/*
 * init() sizes a scene to the director's visible area and places it by its corner, not its anchor.
 */
#include "engine/scene/scene.h"

#include "engine/scene/director.h"

namespace engine {

RefPtr<Scene> Scene::create() { return createWith<Scene>(); }

bool Scene::init()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance().getVisibleSize());
    return true;
}

} // namespace engine
