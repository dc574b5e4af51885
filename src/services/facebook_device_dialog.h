#pragma once
// The dialog of the desktop's Facebook login: it shows the short code and the address where the
// player types it, with a button to give up, and says how the login ended when that is something
// the player must know (the code expired, Facebook could not be reached). It sits on top of the
// running scene, above the busy indicator that the login's callers raise, so CANCEL stays
// reachable. One dialog at a time: a new code replaces the one on screen.
#include <functional>
#include <string>

#include "engine/plugins/facebook_device_login.h"
#include "engine/scene/node.h"

class DialogFrame;

class FacebookDeviceDialog : public engine::Node {
public:
    static constexpr const char* kTitle = "FACEBOOK LOGIN";
    // Above every screen and the busy indicator.
    static constexpr int kZOrder = 10000;

    static void showCode(const engine::FacebookDeviceCode& code, std::function<void()> cancel);
    // Confirmed and cancelled logins just close the dialog; the others leave a word behind.
    static void showEnd(engine::DeviceLoginEnd end);
    // The dialog on screen, or null.
    static FacebookDeviceDialog* current();

    ~FacebookDeviceDialog() override;

    DialogFrame* getFrame() const { return frame_; }
    const std::string& getCode() const { return code_; }

private:
    static FacebookDeviceDialog* open();
    void showFrame(const std::string& text, const std::string& button, std::function<void()> action);
    void close();

    DialogFrame* frame_ = nullptr;
    std::string code_;
};

// The desktop's Facebook plug-in, set up from the game's settings with this dialog as its face,
// unless the platform installed one of its own.
void installDesktopFacebook();
