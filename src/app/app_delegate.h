#pragma once
// The game's side of the application: launch, background and foreground.
#include "engine/platform/application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Builds the root scene: the controller and, on its UI layer, the first screen.
    void goLogin();
    bool isActive() const { return active_; }

private:
    bool active_ = true;
};
