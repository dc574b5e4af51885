/*
 * Logs the message before looking for a UI node, so the text is still recorded when there is no
 * controller or node to show it on.
 */
#include "platformer/map_dialog.h"

#include "controller/game_controler.h"
#include "engine/log.h"
#include "platformer/drimo_dialog.h"

void showMapErrorDialog(const char* title, const char* text)
{
    engine::log("%s: %s", title, text);
    GameControler* controler = GameControler::sharedGameControler();
    if (!controler || !controler->getUINode()) return;
    DrimoDialog dialog{title, text, 0.38f, 22, {{"CLOSE", BT_CENTER, BT_COLOR_BLUE, nullptr}}};
    showDrimoDialog(controler->getUINode(), dialog);
}
