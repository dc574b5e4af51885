/*
 * Turns the command line into an exit code by trying the cheapest outcome first: help, version or
 * refusal, then a headless level, then the game itself. Nothing is installed or started until the
 * options have passed checkCommandLine.
 */
#include "app/game_main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/desktop_platform_side.h"
#include "platformer/headless_runner.h"

int runGame(int argc, char** argv)
{
    // Skips the program name, so argc must be at least 1.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLineCheck check = checkCommandLine(arguments);
    switch (check.action) {
    case CommandLineCheck::Action::PRINT_HELP:
        std::fputs(commandLineHelp().c_str(), stdout);
        return 0;
    case CommandLineCheck::Action::PRINT_VERSION:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLineCheck::Action::REFUSE:
        std::fputs(check.message.c_str(), stderr);
        return 2;
    case CommandLineCheck::Action::RUN:
        break;
    }
    // There is no phone here: the desktop answers the game's bridge messages.
    DesktopPlatformSide::installAsThePlatform();
    // A negative result means no level run was asked for; zero or more is the exit code.
    const int levelRun = runHeadlessLevel(argc, argv);
    if (levelRun >= 0) return levelRun;
    auto options = engine::parseAppOptions(arguments);
    if (!options) return 2;
    options->title = "Norrik";
    AppDelegate app;
    return app.run(*options);
}
