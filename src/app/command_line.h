#pragma once
// Every option the executable understands, the game's and the level runner's, in one table: the
// help text is printed from it and an option missing from it is refused before anything starts,
// so a mistyped option never starts a game that silently ignores it.
#include <string>
#include <vector>

struct CommandLineOption {
    const char* name;
    // Shown after the name in the help; empty for a switch that takes no value.
    const char* value;
    const char* help;
};

const std::vector<CommandLineOption>& gameOptions();
const std::vector<CommandLineOption>& levelRunnerOptions();

std::string commandLineHelp();
std::string versionText();

struct CommandLineCheck {
    enum class Action { RUN, PRINT_HELP, PRINT_VERSION, REFUSE };
    Action action = Action::RUN;
    // Why the command line is refused, for the user to read.
    std::string message;
};

// Looks only at which options are given; the game and the runner check their values.
CommandLineCheck checkCommandLine(const std::vector<std::string>& arguments);
