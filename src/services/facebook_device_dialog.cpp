/*
 * Keeps one dialog node in the running scene and swaps the frame inside it as the login moves on.
 * showCode and showEnd both go through open, which finds or makes the node, and then showFrame,
 * which replaces the old frame with a new one. The node on screen is remembered in a file-level
 * pointer that close and the destructor clear. installDesktopFacebook gives the two static
 * functions to the desktop plug-in, which drives the dialog through them.
 */
#include "services/facebook_device_dialog.h"

#include "core/game_settings.h"
#include "engine/plugins/facebook_plugin.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"
#include "ui/dialog_frame.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr float kTextSize = 22;
// The code is what the player copies by eye: big, in the red accent that reads best on the
// pale panel.
constexpr float kCodeSize = 44;
const engine::Color3B kCodeColour{0xd7, 0x26, 0x3d};

// Does not own the dialog: the scene's child list keeps it alive, so this must be cleared whenever
// the dialog leaves.
FacebookDeviceDialog* shown = nullptr;

} // namespace

FacebookDeviceDialog::~FacebookDeviceDialog()
{
    // Covers a scene that goes away with the dialog still in it. The comparison keeps a closed
    // dialog that dies late from clearing the pointer to a newer one.
    if (shown == this) shown = nullptr;
}

FacebookDeviceDialog* FacebookDeviceDialog::current() { return shown; }

FacebookDeviceDialog* FacebookDeviceDialog::open()
{
    if (shown) return shown;
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    auto dialog = engine::makeRef<FacebookDeviceDialog>();
    scene->addChild(dialog, kZOrder);
    shown = dialog.get();
    return shown;
}

void FacebookDeviceDialog::showCode(const engine::FacebookDeviceCode& code, std::function<void()> cancel)
{
    FacebookDeviceDialog* dialog = open();
    if (!dialog) return;
    // Set before showFrame, which picks the text's placement by whether code_ is empty.
    dialog->code_ = code.userCode;
    dialog->showFrame("Open " + code.verificationUri + "\non your phone or computer\nand enter this code:", "CANCEL",
                      std::move(cancel));
    // The code is a child of the new frame, so it disappears with that frame when the next
    // showFrame removes it.
    auto label = engine::Label::createWithTTF(code.userCode, kFont, kCodeSize);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(kCodeColour);
    label->enableOutline(engine::Color4B(0, 0, 0, 60), 2);
    const engine::Size& size = dialog->frame_->getContentSize();
    label->setPosition(size.width * 0.5f, size.height * 0.33f);
    dialog->frame_->addChild(label);
}

void FacebookDeviceDialog::showEnd(engine::DeviceLoginEnd end)
{
    std::string text;
    switch (end) {
    case engine::DeviceLoginEnd::CONFIRMED:
    case engine::DeviceLoginEnd::CANCELLED:
        // With no dialog on screen there is nothing to close, and none is opened for these two
        // endings.
        if (shown) shown->close();
        return;
    case engine::DeviceLoginEnd::EXPIRED: text = "The code has expired.\nLog in again for a new one."; break;
    case engine::DeviceLoginEnd::NETWORK_DOWN:
        text = "Facebook cannot be reached.\nCheck your connection and try again.";
        break;
    case engine::DeviceLoginEnd::REFUSED: text = "Facebook did not accept the login.\nPlease try again later."; break;
    }
    FacebookDeviceDialog* dialog = open();
    if (!dialog) return;
    dialog->code_.clear();
    dialog->showFrame(text, "CLOSE", nullptr);
}

void FacebookDeviceDialog::showFrame(const std::string& text, const std::string& button, std::function<void()> action)
{
    if (frame_) frame_->removeFromParent();
    auto frame = engine::makeRef<DialogFrame>();
    frame->initWith();
    frame->setTitle(kTitle)
        ->setText(text, code_.empty() ? 0.55f : 0.61f, kTextSize)
        ->createLineRed()
        ->createTouch()
        ->createBt(
            button, BT_CENTER, BT_COLOR_BLUE,
            [this, action = std::move(action)](DialogFrame*) {
                // The action may end the login, which closes this dialog under the button.
                engine::RefPtr<FacebookDeviceDialog> keep = engine::RefPtr<FacebookDeviceDialog>::share(this);
                if (action) action();
                // If the action has already closed the dialog, this second close changes nothing:
                // shown no longer points here and there is no parent left.
                close();
            },
            0)
        ->setCenter();
    addChild(frame);
    frame_ = frame.get();
}

void FacebookDeviceDialog::close()
{
    // Cleared before the removal, which may drop the last reference and destroy this object; no
    // member is touched after it.
    if (shown == this) shown = nullptr;
    if (getParent()) removeFromParent();
}

void installDesktopFacebook()
{
    auto& plugins = engine::PluginManager::getInstance();
    if (plugins.loadPlugin(engine::kFacebookPluginName)) return;
    const GameSettings& settings = GameSettings::shared();
    engine::FacebookAppSettings app{settings.get(setting::kFacebookGraphBaseUrl), settings.get(setting::kFacebookAppId),
                                    settings.get(setting::kFacebookClientToken)};
    // Static functions, so the view needs no dialog yet: open makes one when there is something to
    // show.
    engine::FacebookPluginDesktop::DeviceLoginView view{&FacebookDeviceDialog::showCode, &FacebookDeviceDialog::showEnd};
    plugins.installPlugin(engine::kFacebookPluginName,
                          std::make_unique<engine::FacebookPluginDesktop>(std::move(app), std::move(view)));
}
