/*
 * Gathers per-frame times and draw counters and formats them as a text report. addFrame() keeps a
 * running minimum, maximum and sum for each figure and also stores every frame's times, because
 * percentiles and the slowest frames need the full list. That list grows by one entry per frame.
 */
#include "platform/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr int kSlowestFramesShown = 5;

} // namespace

void FrameStats::add(Figure& figure, double value) const
{
    // frames_ has not been counted up yet: 0 means this is the first value.
    figure.min = frames_ == 0 ? value : std::min(figure.min, value);
    figure.max = frames_ == 0 ? value : std::max(figure.max, value);
    figure.sum += value;
}

void FrameStats::addFrame(double updateMilliseconds, double drawMilliseconds, int drawCalls, int textureSwitches,
                          int step)
{
    add(update_, updateMilliseconds);
    add(draw_, drawMilliseconds);
    add(drawCalls_, drawCalls);
    add(textureSwitches_, textureSwitches);
    // A negative step means the caller has no number of its own, so the zero-based frame index is
    // recorded.
    timings_.push_back({step < 0 ? frames_ : step, float(updateMilliseconds), float(drawMilliseconds)});
    // Must come last: add() recognises the first value by frames_ being 0.
    ++frames_;
}

// Nearest-rank percentile: for five values a share of 0.5 gives 2.5, rounded up to rank 3, the
// third smallest. A share of 1 gives the maximum, and no values give 0. The list is taken by value
// because the selection reorders it.
double FrameStats::percentile(std::vector<float> values, double share)
{
    if (values.empty()) return 0;
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    const size_t index = std::min(values.size() - 1, rank > 0 ? rank - 1 : 0);
    // Puts just the wanted element in its sorted place, which is cheaper than a full sort.
    std::nth_element(values.begin(), values.begin() + long(index), values.end());
    return values[index];
}

double FrameStats::frameMillisecondsAt(double share) const
{
    std::vector<float> totals;
    totals.reserve(timings_.size());
    for (const Frame& frame : timings_) totals.push_back(frame.total());
    return percentile(std::move(totals), share);
}

std::string FrameStats::report() const
{
    std::string text = "frames: " + std::to_string(frames_) + "\n";
    char buffer[200];
    auto percentiles = [&](auto pick) {
        std::vector<float> values;
        values.reserve(timings_.size());
        for (const Frame& frame : timings_) values.push_back(pick(frame));
        std::snprintf(buffer, sizeof buffer, " (p50 %.3f p99 %.3f p99.9 %.3f)", percentile(values, 0.5),
                      percentile(values, 0.99), percentile(values, 0.999));
        // Copied into a string because line() writes to the same buffer next.
        return std::string(buffer);
    };
    auto line = [&](const char* name, const Figure& figure, const char* format, std::string tail = {}) {
        std::snprintf(buffer, sizeof buffer, format, name, figure.min, figure.average(frames_), figure.max);
        text += buffer + tail + "\n";
    };
    line("update ms", update_, "%s: min %.3f avg %.3f max %.3f", percentiles([](const Frame& f) { return f.update; }));
    line("draw ms", draw_, "%s: min %.3f avg %.3f max %.3f", percentiles([](const Frame& f) { return f.draw; }));
    line("draw calls", drawCalls_, "%s: min %.0f avg %.1f max %.0f");
    line("texture switches", textureSwitches_, "%s: min %.0f avg %.1f max %.0f");
    // Without frames there is nothing to rank, so the report ends after the summary lines.
    if (timings_.empty()) return text;

    std::snprintf(buffer, sizeof buffer, "frame ms: p50 %.3f p99 %.3f p99.9 %.3f max %.3f\n", frameMillisecondsAt(0.5),
                  frameMillisecondsAt(0.99), frameMillisecondsAt(0.999), frameMillisecondsAt(1.0));
    text += buffer;
    // Sorted as a copy, so timings_ stays in recording order.
    std::vector<Frame> slowest = timings_;
    // Fewer than five frames are all listed; sorting past the end would be undefined.
    const size_t shown = std::min<size_t>(kSlowestFramesShown, slowest.size());
    std::partial_sort(slowest.begin(), slowest.begin() + long(shown), slowest.end(),
                      [](const Frame& a, const Frame& b) { return a.total() > b.total(); });
    text += "slowest frames:";
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(buffer, sizeof buffer, " %d (%.3f = update %.3f + draw %.3f)", slowest[i].step,
                      slowest[i].total(), slowest[i].update, slowest[i].draw);
        text += buffer;
    }
    return text + "\n";
}

} // namespace engine
