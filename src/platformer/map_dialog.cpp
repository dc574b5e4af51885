#include "platformer/map_dialog.h"

#include "engine/log.h"

void showMapErrorDialog(const char* title, const char* text)
{
    engine::log("%s: %s", title, text);
}
