/*
 * Runs one frame in two halves: step() drains the main thread queue, updates the scheduler and
 * then swaps scenes, and drawScene() walks the running scene between beginFrame and endFrame. A
 * replacement scene waits in nextScene_ until the scheduler has finished, so callbacks of that
 * update never see the scene change halfway.
 */
#include "engine/scene/director.h"

#include "engine/actions/action.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "platform/main_thread_queue.h"
#include "platform/runtime.h"

namespace engine {

// Created on first use and kept in the current Runtime. The constructor must not call back here,
// since the pointer is still empty while it runs.
Director& Director::getInstance()
{
    auto& director = Runtime::current().director;
    if (!director) director.reset(new Director());
    return *director;
}

Director::Director()
    : scheduler_(new Scheduler()), actionManager_(new ActionManager()), eventDispatcher_(new EventDispatcher())
{
    scheduleActionManager();
}

Director::~Director() = default;

// The action manager is driven as an ordinary scheduler entry, so reset() has to call this again
// after unscheduleAll().
void Director::scheduleActionManager()
{
    ActionManager* actions = actionManager_.get();
    scheduler_->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false, [actions](float dt) { actions->update(dt); });
}

void Director::setDesignResolutionSize(float width, float height)
{
    designSize_ = {width, height};
    setFrameSize(frameSize_.width, frameSize_.height);
}

void Director::setFrameSize(float pixelWidth, float pixelHeight)
{
    frameSize_ = {pixelWidth, pixelHeight};
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        visibleSize_ = designSize_;
        return;
    }
    // The design height is kept and the width follows the frame's shape: a 960x640 design on a
    // 1920x1080 frame gives about 1138x640.
    visibleSize_ = {designSize_.height * pixelWidth / pixelHeight, designSize_.height};
}

void Director::runWithScene(Scene* scene)
{
    if (!scene) return;
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    runningScene_ = RefPtr<Scene>::share(scene);
    runningScene_->onEnter();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) return;
    // A second request before the swap replaces the first.
    nextScene_ = RefPtr<Scene>::share(scene);
}

void Director::switchToNextScene()
{
    if (!nextScene_) return;
    RefPtr<Scene> next = std::move(nextScene_);
    RefPtr<Scene> old = std::move(runningScene_);
    // Replacing a scene with itself puts it back without any exit or enter.
    if (old.get() == next.get()) {
        runningScene_ = std::move(next);
        return;
    }
    if (old) {
        old->onExit();
        old->cleanup();
    }
    runningScene_ = std::move(next);
    runningScene_->onEnter();
}

void Director::step(float dt)
{
    if (!animationRunning_) return;
    drainMainThreadQueue();
    scheduler_->update(dt);
    switchToNextScene();
    ++totalFrames_;
}

void Director::drawScene(Renderer& renderer)
{
    renderer.beginFrame();
    if (runningScene_) runningScene_->visit(renderer, AffineTransform::identity());
    renderer.endFrame();
}

void Director::reset()
{
    nextScene_.reset();
    if (RefPtr<Scene> old = std::move(runningScene_)) {
        old->onExit();
        old->cleanup();
    }
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    eventDispatcher_->reset();
    scheduleActionManager();
    animationRunning_ = true;
    totalFrames_ = 0;
}

} // namespace engine
