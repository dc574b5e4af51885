/*
 * Folds each frame's four figures into a running minimum, maximum and sum, so nothing is stored
 * per frame, and leaves the division by the shared frame count to the report.
 */
#include "platform/frame_stats.h"

#include <algorithm>
#include <cstdio>

namespace engine {

void FrameStats::add(Figure& figure, double value) const
{
    // frames_ has not been counted up yet: 0 means this is the first value.
    figure.min = frames_ == 0 ? value : std::min(figure.min, value);
    figure.max = frames_ == 0 ? value : std::max(figure.max, value);
    figure.sum += value;
}

void FrameStats::addFrame(double updateMilliseconds, double drawMilliseconds, int drawCalls, int textureSwitches)
{
    add(update_, updateMilliseconds);
    add(draw_, drawMilliseconds);
    add(drawCalls_, drawCalls);
    add(textureSwitches_, textureSwitches);
    // Counted last: the four calls above must all still see 0 on the first frame, or a figure
    // would compare its first value with the initial 0 and report a minimum of 0.
    ++frames_;
}

std::string FrameStats::report() const
{
    std::string text = "frames: " + std::to_string(frames_) + "\n";
    auto line = [&](const char* name, const Figure& figure, const char* format) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, format, name, figure.min, figure.average(frames_), figure.max);
        text += buffer;
    };
    line("update ms", update_, "%s: min %.3f avg %.3f max %.3f\n");
    line("draw ms", draw_, "%s: min %.3f avg %.3f max %.3f\n");
    line("draw calls", drawCalls_, "%s: min %.0f avg %.1f max %.0f\n");
    line("texture switches", textureSwitches_, "%s: min %.0f avg %.1f max %.0f\n");
    return text;
}

} // namespace engine
