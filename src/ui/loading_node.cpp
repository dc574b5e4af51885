/*
 * Builds the busy layer and restarts its timed effects whenever it goes from hidden to shown.
 * Initialisation and setVisible share startDimming and startWayOutDelay, which run as actions on
 * the layer itself, while the endless turn runs on the spinner and has to be paused separately.
 * The touch listener depends on the delayed label: before it appears a tap is just swallowed,
 * afterwards a tap hides the layer through setVisible, which also stops the actions and disables
 * the listener.
 */
#include "ui/loading_node.h"

#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/scene/director.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"

namespace {
constexpr int kDimTag = 0x10ad;
constexpr uint8_t kDimOpacity = 150;
constexpr const char* kFont = "fonts/myriadprobold.ttf";
} // namespace

bool LoadingNode::initWith()
{
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    if (!initWithColor(engine::Color4B(0, 0, 0, 0), visible.width, visible.height)) return false;
    startDimming();
    setTouchEnable(true);

    const engine::Vec2 centre(visible.width * 0.5f, visible.height * 0.5f);
    for (const char* name : {"loading_bar_01.png", "loading_bar_02.png", "loading_bar_03.png"}) {
        auto picture = engine::Sprite::createWithSpriteFrameName(name);
        picture->setPosition(centre);
        addChild(picture);
        if (spinner_ == nullptr && std::string(name) == "loading_bar_02.png") spinner_ = picture.get();
    }
    spinner_->runAction(engine::RepeatForever::create(engine::RotateBy3D::create(0.2f, engine::Vec3{30, 60, 60})));
    auto wayOut = engine::Label::createWithTTF("Still waiting... tap to go on without waiting", kFont, 24);
    wayOut->setPosition(centre.x, centre.y - 90);
    wayOut->setVisible(false);
    addChild(wayOut);
    wayOut_ = wayOut.get();
    startWayOutDelay();
    return true;
}

void LoadingNode::startWayOutDelay()
{
    if (wayOut_) wayOut_->setVisible(false);
    runAction(engine::Sequence::create({engine::DelayTime::create(kWayOutSeconds), engine::CallFunc::create([this] {
                                            if (wayOut_) wayOut_->setVisible(true);
                                        })}));
}

void LoadingNode::startDimming()
{
    auto dim = engine::FadeTo::create(1.0f, kDimOpacity);
    dim->setTag(kDimTag);
    runAction(dim);
}

void LoadingNode::setVisible(bool visible)
{
    // Showing a layer that is already shown changes nothing, so repeated requests do not postpone
    // the way out.
    if (visible != isVisible()) {
        // A delay left over from a showing that was hidden after 3 seconds would otherwise reveal
        // the label 2 seconds into the next one, if that followed at once.
        stopAllActions();
        if (visible) {
            // The fade starts from the current opacity, so without this a second showing would
            // begin already dimmed.
            setOpacity(0);
            startDimming();
            startWayOutDelay();
            if (spinner_) spinner_->resume();
        } else if (spinner_) {
            spinner_->pause();
        }
        setTouchEnable(visible);
    }
    engine::LayerColor::setVisible(visible);
}

void LoadingNode::setTouchEnable(bool enable)
{
    if (touchListener_ == nullptr) {
        if (!enable) return;
        auto listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            if (!isVisible()) return false;
            // Put away, not ended: the count stays with the requests, which lower it as they end.
            if (offersWayOut()) setVisible(false);
            // The tap that hides the layer is claimed as well, so it does not also press something
            // underneath.
            return true;
        };
        engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        touchListener_ = listener.get();
    }
    touchListener_->setEnabled(enable);
}
