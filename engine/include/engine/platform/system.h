#pragma once
// What the game asks of the system it runs on, beyond its own window: to end the run, and to show
// a web page in the player's browser.
#include <string>

namespace engine {

// Ends the run after the current step the same way closing the window does, so the game goes
// through the one way out it always takes.
void requestQuit();
// Hands a web address to the system's browser; false when the system refused it.
bool openUrl(const std::string& url);

} // namespace engine
