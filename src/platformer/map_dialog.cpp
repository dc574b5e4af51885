/*
 * Logs the message before looking for a controller, so the text is kept even when no UI node
 * exists and the box cannot be shown.
 */
#include "platformer/map_dialog.h"

#include "controller/game_controller.h"
#include "engine/log.h"
#include "platformer/session_dialog.h"

void showMapErrorDialog(const char* title, const char* text)
{
    engine::log("%s: %s", title, text);
    GameController* controller = GameController::getInstance();
    if (!controller || !controller->getUINode()) return;
    SessionDialog dialog{title, text, 0.38f, 22, {{"CLOSE", BT_CENTER, BT_COLOR_BLUE, nullptr}}};
    showSessionDialog(controller->getUINode(), dialog);
}
