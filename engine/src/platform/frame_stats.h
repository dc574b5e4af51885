#pragma once
// Per-frame figures of a run (update time, draw time, draw calls, texture switches) summed up as
// minimum, average, percentiles and maximum for the report printed at exit, with the slowest
// frames named by their step so that a spike can be found again in a replay.
#include <string>
#include <vector>

namespace engine {

class FrameStats {
public:
    struct Figure {
        double min = 0;
        double max = 0;
        double sum = 0;
        double average(int count) const { return count > 0 ? sum / count : 0; }
    };

    // step: the logic step the frame ended on (what a replay's trace calls its frame).
    void addFrame(double updateMilliseconds, double drawMilliseconds, int drawCalls, int textureSwitches,
                  int step = -1);
    int getFrameCount() const { return frames_; }
    const Figure& getUpdate() const { return update_; }
    const Figure& getDraw() const { return draw_; }
    const Figure& getDrawCalls() const { return drawCalls_; }
    const Figure& getTextureSwitches() const { return textureSwitches_; }
    // The value below which the given share (0.5, 0.99, 0.999) of the frames' whole times lie,
    // update and draw together, nearest rank.
    double frameMillisecondsAt(double share) const;
    // A few lines, one per figure: "update ms: min 0.010 avg 0.020 max 0.300 (p50 …)", then the
    // whole frame's percentiles and the slowest frames.
    std::string report() const;

private:
    struct Frame {
        int step;
        float update;
        float draw;
        float total() const { return update + draw; }
    };

    void add(Figure& figure, double value) const;
    static double percentile(std::vector<float> values, double share);

    int frames_ = 0;
    Figure update_, draw_, drawCalls_, textureSwitches_;
    std::vector<Frame> timings_;
};

} // namespace engine
