/*
 * Keeps counters, gauges and histograms in a two-level map, from name to family and from rendered
 * label text to series, and writes them out as Prometheus text. The registering calls lock the
 * registry, find or create the series and return a reference that callers may keep, since neither
 * map moves or erases its entries. Counting then goes straight to atomics, while a scrape holds
 * the lock and walks the families. Histograms count each value in one bucket and add the buckets
 * up only for a snapshot.
 */
#include "app/metrics.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace server {

namespace {

// Label values may hold any text; the format escapes backslash, quote and newline.
std::string escapedLabelValue(const std::string& value)
{
    std::string escaped;
    for (char c : value) {
        if (c == '\\') escaped += "\\\\";
        else if (c == '"') escaped += "\\\"";
        else if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

// The result doubles as the key of a series, so label order matters: the same pairs in another
// order make a second series. No labels give an empty string, not "{}".
std::string labelText(const MetricLabels& labels)
{
    if (labels.empty()) return {};
    std::string text = "{";
    for (const auto& [name, value] : labels) {
        // Anything past the opening brace means a pair is already written and a comma is due.
        if (text.size() > 1) text += ',';
        text += name + "=\"" + escapedLabelValue(value) + '"';
    }
    return text + '}';
}

// A label set's text with one more label, for a histogram's "le".
std::string withLabel(const std::string& labels, const std::string& extra)
{
    if (labels.empty()) return '{' + extra + '}';
    // The closing brace is cut off and put back: {reason="timeout"} becomes
    // {reason="timeout",le="0.5"}.
    return labels.substr(0, labels.size() - 1) + ',' + extra + '}';
}

std::string number(double value)
{
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    // The shortest text that reads back as the same number: "0.0005", not "0.00050000000000000001".
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// Help text stands unquoted, so a quote stays as it is; a raw newline would end the HELP line
// early.
std::string escapedHelp(const std::string& help)
{
    std::string escaped;
    for (char c : help) {
        if (c == '\\') escaped += "\\\\";
        else if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

} // namespace

// One slot more than there are bounds, for values above the last one.
Histogram::Histogram(std::vector<double> bounds)
        : bounds_(std::move(bounds)), buckets_(std::make_unique<std::atomic<std::uint64_t>[]>(bounds_.size() + 1))
{}

void Histogram::observe(double value)
{
    // A value equal to a bound belongs to that bound's bucket. With latencyBuckets(), 0.003 stops
    // at index 3 (0.005), and 12 passes all 14 bounds into the last slot.
    std::size_t bucket = 0;
    while (bucket < bounds_.size() && value > bounds_[bucket]) ++bucket;
    buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_relaxed);
    // Rounded to a whole microunit: 0.0015 adds 1500.
    sumMicros_.fetch_add(std::llround(value * 1e6), std::memory_order_relaxed);
}

Histogram::Snapshot Histogram::snapshot() const
{
    Snapshot taken;
    std::uint64_t running = 0;
    for (std::size_t i = 0; i <= bounds_.size(); ++i) {
        // Slots holding 2, 0 and 1 come out as 2, 2 and 3.
        running += buckets_[i].load(std::memory_order_relaxed);
        taken.cumulative.push_back(running);
    }
    // The count is the +Inf bucket, so the two never disagree within one scrape.
    taken.count = running;
    // Read apart from the buckets, so it may differ from them by observations made meanwhile.
    taken.sum = double(sumMicros_.load(std::memory_order_relaxed)) / 1e6;
    return taken;
}

std::vector<double> latencyBuckets()
{
    return {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

// Callers must hold mutex_. A new series comes back empty, and the caller fills in the member that
// fits its kind.
Metrics::Series& Metrics::series(const std::string& name, const std::string& help, Kind kind,
                                 const MetricLabels& labels)
{
    auto [family, added] = families_.try_emplace(name, Family{kind, help, {}});
    if (!added && family->second.kind != kind)
        throw std::logic_error("the metric " + name + " is registered as another kind");
    return family->second.series[labelText(labels)];
}

Counter& Metrics::counter(const std::string& name, const std::string& help, const MetricLabels& labels)
{
    std::lock_guard lock(mutex_);
    Series& found = series(name, help, Kind::Counter, labels);
    if (!found.counter) found.counter = std::make_unique<Counter>();
    return *found.counter;
}

Gauge& Metrics::gauge(const std::string& name, const std::string& help, const MetricLabels& labels)
{
    std::lock_guard lock(mutex_);
    Series& found = series(name, help, Kind::Gauge, labels);
    // A gauge series is either set by its owner or read by a callback; one that already has a
    // callback gets no Gauge and throws below.
    if (!found.gauge && !found.read) found.gauge = std::make_unique<Gauge>();
    if (!found.gauge) throw std::logic_error("the gauge " + name + " is read at scrape time");
    return *found.gauge;
}

Histogram& Metrics::histogram(const std::string& name, const std::string& help, const MetricLabels& labels,
                              std::vector<double> bounds)
{
    std::lock_guard lock(mutex_);
    Series& found = series(name, help, Kind::Histogram, labels);
    // bounds count only when the series is new; later ones are ignored.
    if (!found.histogram) found.histogram = std::make_unique<Histogram>(std::move(bounds));
    return *found.histogram;
}

void Metrics::gaugeReadAtScrape(const std::string& name, const std::string& help, std::function<double()> read,
                                const MetricLabels& labels)
{
    std::lock_guard lock(mutex_);
    Series& found = series(name, help, Kind::Gauge, labels);
    if (found.gauge) throw std::logic_error("the gauge " + name + " is set by its owner");
    // A second call for the same series replaces the callback.
    found.read = std::move(read);
}

std::string Metrics::render() const
{
    // Indexed by Kind, so the order must match the enum.
    static const char* const kKindNames[] = {"counter", "gauge", "histogram"};
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& [name, family] : families_) {
        text += "# HELP " + name + ' ' + escapedHelp(family.help) + '\n';
        text += "# TYPE " + name + ' ' + kKindNames[int(family.kind)] + '\n';
        for (const auto& [labels, one] : family.series) {
            if (one.counter) text += name + labels + ' ' + std::to_string(one.counter->value()) + '\n';
            if (one.gauge) text += name + labels + ' ' + std::to_string(one.gauge->value()) + '\n';
            // Runs with mutex_ held, so the callback must not register metrics or render: the
            // mutex is not recursive.
            if (one.read) text += name + labels + ' ' + number(one.read()) + '\n';
            if (!one.histogram) continue;
            const Histogram::Snapshot taken = one.histogram->snapshot();
            const auto& bounds = one.histogram->bounds();
            for (std::size_t i = 0; i <= bounds.size(); ++i) {
                const std::string le = i < bounds.size() ? number(bounds[i]) : "+Inf";
                text += name + "_bucket" + withLabel(labels, "le=\"" + le + '"') + ' ' +
                    std::to_string(taken.cumulative[i]) + '\n';
            }
            text += name + "_sum" + labels + ' ' + number(taken.sum) + '\n';
            text += name + "_count" + labels + ' ' + std::to_string(taken.count) + '\n';
        }
    }
    return text;
}

double residentMemoryBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long size = 0, resident = 0;
    // Both figures count pages, hence the page size below: 5000 resident pages of 4096 bytes are
    // 20480000 bytes.
    const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? double(resident) * double(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace server
