#pragma once
// The one-button error box the map and the session raise when a level cannot be played
// ("LOAD DATA", "RUN ERROR"), shown on the game controller's UI node.
void showMapErrorDialog(const char* title, const char* text);
