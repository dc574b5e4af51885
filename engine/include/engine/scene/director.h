#pragma once
// The director runs the game: it owns the scheduler, the action manager and the event
// dispatcher, holds the running scene and advances everything one fixed step at a time.
//
// Screen geometry uses a fixed-height policy: the whole design height always fits the screen and
// the visible width follows the screen's aspect ratio.
#include <cstdint>
#include <memory>

#include "engine/ref.h"
#include "engine/scene/geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static constexpr float STEP_SECONDS = 1.0f / 60.0f;

    // Made on first use and kept with the engine's other process-wide objects until the process
    // ends, so nodes outliving everything else can still unregister themselves.
    static Director& getInstance();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void setDesignResolutionSize(float width, float height);
    const Size& getDesignResolutionSize() const { return designSize_; }
    void setFrameSize(float pixelWidth, float pixelHeight);
    const Size& getFrameSize() const { return frameSize_; }
    const Size& getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    const Size& getWinSize() const { return visibleSize_; }

    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }
    // While stopped, step() does nothing at all (the game is in the background).
    void startAnimation() { animationRunning_ = true; }
    void stopAnimation() { animationRunning_ = false; }
    bool isAnimationRunning() const { return animationRunning_; }

    // The first scene starts at once; with a scene already running this is replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect at the end of the current (or next) step, after all updates: the old scene
    // leaves (onExit, cleanup) and the new one enters, so the next drawing shows the new scene.
    void replaceScene(Scene* scene);
    template <class T> void runWithScene(const RefPtr<T>& s) { runWithScene(static_cast<Scene*>(s.get())); }
    template <class T> void replaceScene(const RefPtr<T>& s) { replaceScene(static_cast<Scene*>(s.get())); }
    Scene* getRunningScene() const { return runningScene_.get(); }

    // One step of game logic: the main-thread queue, then the scheduler (actions first), then a
    // pending scene switch.
    void step(float dt = STEP_SECONDS);
    // Draws the running scene.
    void drawScene(Renderer& renderer);

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    uint64_t getTotalFrames() const { return totalFrames_; }

    // Back to a blank state for tests: no scene, no schedules, actions or listeners, animation
    // running, frame counter at 0. The screen geometry is kept.
    void reset();

private:
    Director();
    void scheduleActionManager();
    void switchToNextScene();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    Size designSize_{960, 640};
    Size frameSize_{960, 640};
    Size visibleSize_{960, 640};
    float animationInterval_ = STEP_SECONDS;
    bool animationRunning_ = true;
    uint64_t totalFrames_ = 0;
};

} // namespace engine
