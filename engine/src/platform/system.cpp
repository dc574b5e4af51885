/*
 * Queues SDL's quit event on request and hands URLs to SDL to open.
 */
#include "engine/platform/system.h"

#include <SDL.h>

namespace engine {

void requestQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool openUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

} // namespace engine
