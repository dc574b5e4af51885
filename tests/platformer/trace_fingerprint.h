#pragma once
// What a replay's trace looked like, kept small enough to sit beside the replay: a byte per frame
// and, per hundred frames, a digest of each field the frames print. A replay that drifts is
// then named by the first frame that plays differently and the fields that differ around it,
// instead of by a digest of the whole trace alone.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TraceFingerprint {
    static constexpr int kFramesPerBlock = 100;

    struct Block {
        int firstFrame = 0;
        std::vector<uint8_t> frames;
        // Field name ("x", "vx", "event", …) to a digest of its values over the block.
        std::map<std::string, uint32_t> fields;
    };
    std::vector<Block> blocks;

    // From a trace as the headless runner writes it: one JSON object a line, each with a "frame".
    static TraceFingerprint ofTrace(const std::string& trace);
    // The lines written after the whole trace's digest in a replay's .hash file; parse reads them
    // back (false on lines it cannot read; none at all is an empty fingerprint).
    std::string text() const;
    static bool parse(const std::string& text, TraceFingerprint& out);

    // Where `now` first departs from this recording: "frame 1234 (x, vx)", or empty when the
    // fingerprints agree.
    std::string firstDifference(const TraceFingerprint& now) const;
};
