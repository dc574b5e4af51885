#pragma once
// The game's side of the application: launch, background and foreground.
#include "engine/platform/application.h"

class GameController;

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
    // A settings file that could not be read was kept aside, and the player should know why
    // the keys and window are back to their defaults.
    static void tellAboutUnreadableSettings(GameController& controller);

    bool active_ = true;
};
