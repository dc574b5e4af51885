#pragma once
// Per-frame figures of a run (update time, draw time, draw calls, texture switches) summed up as
// minimum, average and maximum for the report printed at exit.
#include <string>

namespace engine {

class FrameStats {
public:
    struct Figure {
        double min = 0;
        double max = 0;
        double sum = 0;
        double average(int count) const { return count > 0 ? sum / count : 0; }
    };

    void addFrame(double updateMilliseconds, double drawMilliseconds, int drawCalls, int textureSwitches);
    int getFrameCount() const { return frames_; }
    const Figure& getUpdate() const { return update_; }
    const Figure& getDraw() const { return draw_; }
    const Figure& getDrawCalls() const { return drawCalls_; }
    const Figure& getTextureSwitches() const { return textureSwitches_; }
    // A few lines, one per figure: "update ms: min 0.010 avg 0.020 max 0.300".
    std::string report() const;

private:
    void add(Figure& figure, double value) const;

    int frames_ = 0;
    Figure update_, draw_, drawCalls_, textureSwitches_;
};

} // namespace engine
