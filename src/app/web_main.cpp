#include "app/game_main.h"

// A page has no keyring: a remembered password stays in memory until the page closes, as on a
// desktop without one.
int main(int argc, char** argv) { return runGame(argc, argv); }
