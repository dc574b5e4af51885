// The reconnect back-off: growth, cap, spread and the restart after a success.
#include "net/reconnect_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws of 0.5 put each wait in the middle of its spread, so the growth itself shows.
TEST(ReconnectBackoff, GrowsByOnePointSixFromOneSecondUpToTwoMinutes)
{
    base::ReconnectBackoff backoff;
    // Each wait is 1.6 times the one before it. The eleventh is 1.6 to the tenth, about 109.95;
    // the twelfth would be about 175.92, so it is held at 120 and stays there.
    const std::vector<double> expected = {1.0, 1.6, 2.56, 4.096, 6.5536, 10.48576, 16.777216, 26.8435456,
                                          42.94967296, 68.719476736, 109.9511627776, 120.0, 120.0, 120.0};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(backoff.nextDelaySeconds(0.5), expected[i], 1e-9) << i;
    for (int i = 0; i < 1000; ++i) EXPECT_LE(backoff.nextDelaySeconds(0.5), 120.0);
}

TEST(ReconnectBackoff, EachWaitIsSpreadByAFifthButNeverPastTheCap)
{
    // With one failure before, the middle of the spread is 1.6, so a draw of 0 gives 1.6 * 0.8 =
    // 1.28 and a draw of 1 gives 1.92. After twenty failures the middle is 120: the low end is 96,
    // while the high end would be 144 and is cut to 120.
    const struct {
        int failuresBefore;
        double draw;
        double wait;
    } cases[] = {
        {0, 0.0, 0.8}, {0, 1.0, 1.2}, {1, 0.0, 1.28}, {1, 1.0, 1.92}, {20, 0.0, 96.0}, {20, 1.0, 120.0},
        {0, -3.0, 0.8}, {0, 7.0, 1.2}, // draws outside [0, 1) are held to it
    };
    for (const auto& c : cases) {
        base::ReconnectBackoff backoff;
        for (int i = 0; i < c.failuresBefore; ++i) backoff.nextDelaySeconds(0.5);
        EXPECT_NEAR(backoff.nextDelaySeconds(c.draw), c.wait, 1e-9) << c.failuresBefore << " at " << c.draw;
    }
}

TEST(ReconnectBackoff, ASuccessStartsAgainFromOneSecond)
{
    base::ReconnectBackoff backoff;
    // Without the reset the tenth wait would be about 68.7, so the 1.0 below can come only from
    // starting over.
    for (int i = 0; i < 9; ++i) backoff.nextDelaySeconds(0.5);
    backoff.reset();
    EXPECT_EQ(backoff.attempts(), 0);
    EXPECT_NEAR(backoff.nextDelaySeconds(0.5), 1.0, 1e-9);
}

// A server in a crash loop accepts every login and drops the line moments later: only a session
// that stayed useful for half a minute starts the waits again.
TEST(ReconnectBackoff, OnlyASessionUsefulForThirtySecondsStartsAgainFromOneSecond)
{
    const struct {
        const char* what;
        bool useful;
        int64_t upForMs;
        int attemptsAfter;
    } cases[] = {
        {"dropped before it was of use", false, 60000, 5},
        {"dropped soon after its data loaded", true, 29999, 5},
        {"stayed up half a minute", true, 30000, 0},
    };
    for (const auto& c : cases) {
        base::ReconnectBackoff backoff;
        for (int i = 0; i < 5; ++i) backoff.nextDelaySeconds(0.5);
        const int64_t start = 1'700'000'000'000;
        if (c.useful) {
            backoff.sessionUseful(start);
            backoff.sessionUseful(start + 20000); // a later ping answer keeps the first moment
        }
        backoff.sessionEnded(start + c.upForMs);
        EXPECT_EQ(backoff.attempts(), c.attemptsAfter) << c.what;
        backoff.sessionEnded(start + 90000);
        EXPECT_EQ(backoff.attempts(), c.attemptsAfter) << c.what << ": an end forgets the session";
    }
}

TEST(ReconnectBackoff, DrawnWaitsStayWithinTheirSpread)
{
    base::ReconnectBackoff backoff;
    for (int attempt = 0; attempt < 30; ++attempt) {
        // The growth must not depend on earlier draws, so a fresh back-off fed with 0.5 gives the
        // middle for the same attempt.
        base::ReconnectBackoff middle;
        for (int i = 0; i < attempt; ++i) middle.nextDelaySeconds(0.5);
        const double centre = middle.nextDelaySeconds(0.5);
        const double wait = backoff.nextDelaySeconds();
        EXPECT_GE(wait, centre * 0.8 - 1e-9) << attempt;
        EXPECT_LE(wait, std::min(120.0, centre * 1.2) + 1e-9) << attempt;
    }
}

} // namespace
