/*
 * Decides from the option names alone whether to run, print help or the version, or refuse. Two
 * tables drive it, one for the game and one for the level runner, and the help text is printed
 * from the same tables, so an option added to one is both accepted and documented.
 * checkCommandLine picks the table by whether --level is present and reports its verdict without
 * printing anything.
 */
#include "app/command_line.h"

#include <algorithm>

#include "core/game_version.h"

namespace {

// Listed in the game's table only, yet these work with --level too, because checkCommandLine
// compares against them before it looks at a table. The short form -h is accepted there as well.
const CommandLineOption kHelp{"--help", "", "print this help and exit"};
const CommandLineOption kVersion{"--version", "", "print the version and exit"};

// Matches the whole argument, so "--frames=10" is not found; the value must be a separate
// argument. The pointer leads into the table and is valid as long as the table is, which for the
// two static ones is until exit.
const CommandLineOption* findOption(const std::vector<CommandLineOption>& table, const std::string& name)
{
    auto found = std::find_if(table.begin(), table.end(), [&](const CommandLineOption& o) { return name == o.name; });
    return found == table.end() ? nullptr : &*found;
}

void appendTable(std::string& text, const std::vector<CommandLineOption>& table)
{
    for (const CommandLineOption& option : table) {
        std::string left = std::string("  ") + option.name;
        if (*option.value) left += std::string(" ") + option.value;
        // Pads the left column to 26 characters but leaves at least two spaces before the help. "
        // --frames N" has 12 characters and is padded to 26; an entry of 25 would grow to 27 and
        // push its help text out of line.
        left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
        text += left + option.help + "\n";
    }
}

} // namespace

const std::vector<CommandLineOption>& gameOptions()
{
    static const std::vector<CommandLineOption> options{
        kHelp,
        kVersion,
        {"--headless", "", "run without a window or sound, as fast as the machine goes"},
        {"--frames", "N", "stop after N logic steps"},
        {"--screenshot", "FILE", "write the last drawn frame to FILE as a PNG"},
        {"--screenshot-every", "N", "also write every Nth frame next to FILE, numbered"},
        {"--stats", "", "print update and draw times, draw calls and texture switches at exit"},
        {"--size", "WxH", "size of the window or of the off-screen picture"},
    };
    return options;
}

// Options shared with the game are repeated here, since only one table is consulted per run;
// --size and --headless are absent and therefore refused together with --level.
const std::vector<CommandLineOption>& levelRunnerOptions()
{
    static const std::vector<CommandLineOption> options{
        {"--level", "MAP", "play one level map headless and print what happens"},
        {"--start-cell", "X,Y", "start the player on this cell of the map"},
        {"--input", "SCRIPT", "press and release keys as the script says"},
        {"--frames", "N", "stop after N logic steps"},
        {"--trace", "FILE", "write the trace to FILE instead of the standard output"},
        {"--screenshot", "FILE", "write the last drawn frame to FILE as a PNG"},
        {"--screenshot-every", "N", "also write every Nth frame next to FILE, numbered"},
        {"--stats", "", "print update and draw times, draw calls and texture switches at exit"},
        {"--window", "", "play the level by hand in a window"},
    };
    return options;
}

std::string commandLineHelp()
{
    std::string text = "usage: norrik [OPTION]...\n"
                       "       norrik --level MAP [OPTION]...\n"
                       "\nThe game:\n";
    appendTable(text, gameOptions());
    text += "\nThe level runner (with --level):\n";
    appendTable(text, levelRunnerOptions());
    return text;
}

std::string versionText() { return std::string("norrik ") + gameVersion() + "\n"; }

CommandLineCheck checkCommandLine(const std::vector<std::string>& arguments)
{
    const bool levelRun = std::find(arguments.begin(), arguments.end(), "--level") != arguments.end();
    const std::vector<CommandLineOption>& table = levelRun ? levelRunnerOptions() : gameOptions();
    CommandLineCheck check;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help and version win over everything else, wherever they stand.
        if (argument == kHelp.name || argument == "-h") return {CommandLineCheck::Action::PRINT_HELP, ""};
        if (argument == kVersion.name) return {CommandLineCheck::Action::PRINT_VERSION, ""};
        const CommandLineOption* option = findOption(table, argument);
        if (!option) {
            // Only the first unknown argument is reported, but the scan goes on because a later
            // --help still wins: "--bogus --help" prints the help. The value of an unknown option,
            // such as the 5 in "--bogus 5", ends up here too and leaves the message alone.
            if (check.action == CommandLineCheck::Action::REFUSE) continue;
            check.action = CommandLineCheck::Action::REFUSE;
            // Tells a misplaced option from a misspelt one: "--trace" without --level is known to
            // the runner's table, so the user is told to add --level.
            const bool runnerOnly = !levelRun && findOption(levelRunnerOptions(), argument);
            check.message = "norrik: " +
                            (runnerOnly ? "option '" + argument + "' belongs to the level runner; give --level MAP"
                                        : "unknown option '" + argument + "'") +
                            "\nTry 'norrik --help' for the list of options.\n";
        } else if (*option->value) {
            // Steps over the value so that the 60 in "--frames 60" is not taken for an option. If
            // the value is missing, the index passes the end and the loop stops without a refusal.
            ++i;
        }
    }
    return check;
}
