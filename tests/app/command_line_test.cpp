// The executable's command line: which mode it picks, the refusals and the help text.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using Action = CommandLineCheck::Action;

// One command line and the action expected for it. The arguments come without the program name, so
// an empty list means a plain start.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
};

class CommandLineActionTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineActionTest, ChoosesWhatTheExecutableDoes)
{
    const CommandLineCheck check = checkCommandLine(GetParam().arguments);
    EXPECT_EQ(check.action, GetParam().action) << check.message;
    // A message is there exactly when the line is refused. Running, help and version must leave it
    // empty.
    EXPECT_EQ(check.message.empty(), GetParam().action != Action::REFUSE);
}

// Beyond the plain cases the table fixes the precedence: help wins even after an unknown option,
// runner options need --level, and --level in turn rules out game options such as --size.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineActionTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, Action::RUN},
        CommandLineCase{"GameOptions", {"--headless", "--frames", "10", "--size", "480x320", "--stats"}, Action::RUN},
        CommandLineCase{"LevelRun", {"--level", "a.tmx", "--start-cell", "2,3", "--window", "--trace", "t"}, Action::RUN},
        CommandLineCase{"Help", {"--help"}, Action::PRINT_HELP},
        CommandLineCase{"ShortHelp", {"-h"}, Action::PRINT_HELP},
        CommandLineCase{"HelpAfterAMistake", {"--bogus", "--help"}, Action::PRINT_HELP},
        CommandLineCase{"HelpInALevelRun", {"--level", "a.tmx", "--help"}, Action::PRINT_HELP},
        CommandLineCase{"Version", {"--headless", "--version"}, Action::PRINT_VERSION},
        CommandLineCase{"UnknownOption", {"--fulscreen"}, Action::REFUSE},
        CommandLineCase{"StrayWord", {"--headless", "level1"}, Action::REFUSE},
        CommandLineCase{"RunnerOptionWithoutLevel", {"--trace", "t"}, Action::REFUSE},
        CommandLineCase{"GameOptionInALevelRun", {"--level", "a.tmx", "--size", "480x320"}, Action::REFUSE},
        // A value that looks like an option is still the value of the option before it.
        CommandLineCase{"ValueLikeAnOption", {"--screenshot", "--stats"}, Action::RUN}),
    [](const ::testing::TestParamInfo<CommandLineCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CommandLineTest, RefusalNamesTheOptionAndPointsToTheHelp)
{
    // The mistake stands second, after a valid option, so naming simply the first argument would
    // not pass.
    const CommandLineCheck check = checkCommandLine({"--headless", "--fulscreen"});
    EXPECT_NE(check.message.find("'--fulscreen'"), std::string::npos) << check.message;
    EXPECT_NE(check.message.find("--help"), std::string::npos) << check.message;
}

TEST(CommandLineTest, RunnerOptionWithoutLevelSaysWhatIsMissing)
{
    // --input is a known option that lacks its mode, so the message must name the missing --level
    // and not call --input unknown.
    const CommandLineCheck check = checkCommandLine({"--input", "keys.txt"});
    EXPECT_NE(check.message.find("--level MAP"), std::string::npos) << check.message;
}

TEST(CommandLineTest, HelpListsEveryOptionOfBothModes)
{
    const std::string help = commandLineHelp();
    // Loops over the addresses of both tables, so neither is copied and an option added to one is
    // checked without touching this test.
    for (const auto* table : {&gameOptions(), &levelRunnerOptions()})
        for (const CommandLineOption& option : *table) {
            // Builds the text as the help must print it: name, space and value as in "--level
            // MAP", or the name alone when the value is an empty string. The value is dereferenced
            // here, so a table entry must not hold null.
            const std::string shown = std::string(option.name) + (*option.value ? std::string(" ") + option.value : "");
            EXPECT_NE(help.find(shown), std::string::npos) << shown;
        }
}

TEST(CommandLineTest, VersionIsANumberedRelease)
{
    // regex_match compares the whole text, so "norrik 1.2.3" with one line break passes, while a
    // suffix, a missing part or a missing line break fails.
    EXPECT_TRUE(std::regex_match(versionText(), std::regex("norrik [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << versionText();
}

} // namespace
