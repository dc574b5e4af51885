#pragma once
// The game from its command line to its exit code, the same on every platform: the help, the
// version, the headless level runner or the game itself. Each platform's main() installs what
// is its own first.
int runGame(int argc, char** argv);
