#include "platformer/map_dialog.h"

#include "controller/game_controler.h"
#include "engine/log.h"
#include "platformer/session_dialog.h"

void showMapErrorDialog(const char* title, const char* text)
{
    engine::log("%s: %s", title, text);
    GameControler* controler = GameControler::sharedGameControler();
    if (!controler || !controler->getUINode()) return;
    SessionDialog dialog{title, text, 0.38f, 22, {{"CLOSE", BT_CENTER, BT_COLOR_BLUE, nullptr}}};
    showSessionDialog(controler->getUINode(), dialog);
}
