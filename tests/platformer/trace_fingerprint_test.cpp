// A replay that drifts must say where: the first frame that plays differently and what differs.
#include <gtest/gtest.h>

#include <string>

#include "trace_fingerprint.h"

namespace {

// Builds a trace in the runner's form: x is 100 + f and vx is 1 on every frame. From driftFrom on,
// the named field is one higher, so trace(500, 234) gives x 335 instead of 334 at frame 234; -1
// means no drift.
std::string trace(int frames, int driftFrom = -1, const char* field = "x")
{
    std::string text;
    for (int f = 0; f < frames; ++f) {
        const bool drifted = driftFrom >= 0 && f >= driftFrom;
        const int x = 100 + f + (drifted && std::string(field) == "x" ? 1 : 0);
        const int vx = drifted && std::string(field) == "vx" ? 2 : 1;
        text += "{\"frame\":" + std::to_string(f) + ",\"x\":" + std::to_string(x) + ",\"vx\":" + std::to_string(vx) + "}\n";
        // Gives frame 150 a second line, as traces may hold several lines for one frame.
        if (f == 150) text += "{\"event\":\"save_point\",\"frame\":150,\"detail\":\"Map3 50,3\"}\n";
    }
    return text + "{\"end\":\"finished\",\"frame\":" + std::to_string(frames - 1) + "}\n";
}

TEST(TraceFingerprint, NamesTheFirstFrameAndTheFieldsThatDrift)
{
    TraceFingerprint recorded;
    // Goes through text and parse, so the cases compare with what a .hash file would give back.
    ASSERT_TRUE(TraceFingerprint::parse(TraceFingerprint::ofTrace(trace(500)).text(), recorded));
    struct Case {
        const char* name;
        std::string now;
        std::string expected;
    };
    // At 380 frames the last one, 379, gains an end line, and its block has 80 frames against 100,
    // so x and vx differ too. At 700, frame 499 only loses its end line.
    const Case cases[] = {
        {"the same run", trace(500), ""},
        {"a position a point off", trace(500, 234, "x"), "frame 234 (x)"},
        {"a speed off from the block's first frame", trace(500, 300, "vx"), "frame 300 (vx)"},
        {"a run that ends a block early", trace(380), "frame 379 (end, vx, x)"},
        {"a run that goes on", trace(700), "frame 499 (end)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recorded.firstDifference(TraceFingerprint::ofTrace(c.now)), c.expected);
    }
}

TEST(TraceFingerprint, RefusesLinesItCannotRead)
{
    TraceFingerprint print;
    EXPECT_TRUE(TraceFingerprint::parse("", print));
    EXPECT_TRUE(print.blocks.empty());
    // One fault each: three characters where the frame bytes stand, then a field without its
    // colon.
    EXPECT_FALSE(TraceFingerprint::parse("0 abc x:00000001\n", print));
    EXPECT_FALSE(TraceFingerprint::parse("0 ab x00000001\n", print));
}

} // namespace
