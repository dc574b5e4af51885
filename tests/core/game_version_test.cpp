/*
 * Checks isNewerVersion on a table of version pairs and on the version this build reports.
 */
#include "core/game_version.h"

#include <gtest/gtest.h>

namespace {

TEST(GameVersion, DottedVersionsCompareInWholeNumbersPartByPart)
{
    // A missing part counts as zero, so "1.0" equals "1.0.0", and an offer that is not plain
    // dotted numbers is never newer.
    const struct {
        const char* offered;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.0.1", "1.0.0", true},  {"1.0.0", "1.0.0", false},  {"1.2", "1.0.0", true},  {"1.0", "1.0.0", false},
        {"1.0.10", "1.0.9", true}, {"1.0.9", "1.0.10", false}, {"2", "1.9.9", true},    {"0.9.9", "1.0.0", false},
        {"1.001", "1.0.0", true},  {"", "1.0.0", false},       {"1.x", "1.0.0", false}, {"1..2", "1.0.0", false},
        {"-1", "1.0.0", false},    {"1.0.0.1", "1.0.0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerVersion(c.offered, c.current), c.newer) << c.offered << " vs " << c.current;
}

TEST(GameVersion, TheBuildsOwnVersionIsADottedVersion)
{
    // A malformed gameVersion() would make this offer malformed too, and so not newer.
    EXPECT_TRUE(isNewerVersion(std::string(gameVersion()) + ".1", gameVersion())) << gameVersion();
    EXPECT_FALSE(isNewerVersion(gameVersion(), gameVersion()));
}

} // namespace
