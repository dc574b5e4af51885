// The version check run when a logged-in player comes back to the game, and the session's
// dialogs: a newer version to download, no connection, and a login from another device.
#include "controller/game_controller.h"

#include <utility>

#include "core/game_settings.h"
#include "core/game_version.h"
#include "core/url_opener.h"
#include "core/utilities.h"
#include "engine/log.h"
#include "ui/capture_screen.h"
#include "ui/dialog_frame.h"

namespace {

constexpr float kDialogTextY = 0.38f;
constexpr float kDialogTextSize = 22;

using DialogBuilder = std::function<void(DialogFrame*, engine::Texture2D*, const engine::Size& layer)>;

// Dialogs sit over a blurred picture of the screen, which is only ready on the next frame.
void showDialog(engine::Node* uiLayer, DialogBuilder build)
{
    // Marks the UI layer that asked: a layer that went away while the picture was taken (its
    // controller with it) gets no dialog.
    auto marker = engine::Node::create();
    uiLayer->addChild(marker);
    CaptureScreen::create([marker, build = std::move(build)](engine::Texture2D* screen) {
        engine::Node* layer = marker->getParent();
        if (layer == nullptr) return;
        marker->removeFromParent();
        auto dialog = engine::makeRef<DialogFrame>();
        dialog->initWith();
        build(dialog.get(), screen, layer->getContentSize());
        layer->addChild(dialog);
    });
}

} // namespace

void GameController::checkConnection()
{
    if (!isLogin() && !connected_) connectSocket(false);
    // The answer's tracker hangs under the controller, so a controller that is gone is not called.
    // The game server's paths are kept as it serves them.
    httpRequest(
        this, [this](HttpResult* result) { onVersionAnswer(result); },
        GameSettings::shared().get(setting::kGameServerBaseUrl) + "/varn/version_android.php", "", "", true, true);
}

void GameController::onVersionAnswer(HttpResult* result)
{
    const bool quiet = std::exchange(quietVersionCheck_, false);
    if (result == nullptr || !result->success) {
        // A player who never logged in to the game server plays offline: no word about it.
        if (!quiet) showDialogCheckConnection();
        return;
    }
    auto values = Utilities::explodeStringToMap(result->responseBody, '&', '=');
    if (values["ads"] == "true") setEnableAds(true);
    if (isNewerVersion(values["vesion_client"], gameVersion())) {
        showUpdateDialog(values["link"]);
        return;
    }
    if (!quiet) versionCheckFinished();
}

void GameController::showUpdateDialog(const std::string& link)
{
    showDialog(getUINode(), [link](DialogFrame* dialog, engine::Texture2D* screen, const engine::Size& layer) {
        dialog->setTitle("NEW VERSION RELEASED!")
            ->setCenterDirectorAddBack(screen, true)
            ->setText("You must download NEW VERSION to continue playing.", kDialogTextY, kDialogTextSize)
            ->createLineRed()
            ->createTouch()
            ->createBt(
                "UPDATE", BT_CENTER, BT_COLOR_BLUE, [link](DialogFrame*) { openWebLink(link); }, 0);
        dialog->setPosition(layer.width * 0.5f, layer.height * 0.5f);
    });
}

void GameController::showDialogCheckConnection()
{
    // CLOSE (also the back key) lets the offline game go on until the server is back.
    showDialog(getUINode(), [](DialogFrame* dialog, engine::Texture2D* screen, const engine::Size&) {
        dialog->setTitle("CONNECTION ERROR")
            ->setCenterDirectorAddBack(screen, true)
            ->setText("Try again in a place with a better signal", kDialogTextY, kDialogTextSize)
            ->createBt(
                "CLOSE", BT_LEFT, BT_COLOR_GREEN,
                [](DialogFrame* self) {
                    engine::RefPtr<DialogFrame> keep = engine::RefPtr<DialogFrame>::share(self);
                    self->removeFromParent();
                    GameController::getInstance()->versionCheckFinished();
                },
                0)
            ->createBt(
                "RECONNECT", BT_RIGHT, BT_COLOR_BLUE,
                [](DialogFrame* self) {
                    // The button and this handler live in the dialog: keep it to the end.
                    engine::RefPtr<DialogFrame> keep = engine::RefPtr<DialogFrame>::share(self);
                    self->removeFromParent();
                    GameController::getInstance()->checkConnection();
                },
                0)
            ->createLineRed();
    });
}

void GameController::showFrameReconnect(const std::string& name, const std::string& text)
{
    if (reconnectShown_) return;
    reconnectShown_ = true;
    showDialog(getUINode(), [name, text](DialogFrame* dialog, engine::Texture2D* screen, const engine::Size&) {
        dialog->setTitle("NOTIFICATION")
            ->setCenterDirectorAddBack(screen, true)
            ->setText(text, kDialogTextY, kDialogTextSize)
            ->createBt(
                "CLOSE", BT_LEFT, BT_COLOR_GREEN,
                [](DialogFrame* self) {
                    // Played offline from here; the button of a later notice logs in again.
                    engine::RefPtr<DialogFrame> keep = engine::RefPtr<DialogFrame>::share(self);
                    self->removeFromParent();
                    GameController::getInstance()->reconnectShown_ = false;
                },
                0)
            ->createBt(
                "RECONNECT", BT_RIGHT, BT_COLOR_BLUE,
                [name](DialogFrame* self) {
                    engine::RefPtr<DialogFrame> keep = engine::RefPtr<DialogFrame>::share(self);
                    self->removeFromParent();
                    GameController* controller = GameController::getInstance();
                    controller->connectGameWithID(name);
                    controller->reconnectShown_ = false;
                },
                0)
            ->createLineRed();
    });
}
