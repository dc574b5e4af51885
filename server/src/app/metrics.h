#pragma once
// The server's figures for operators, served as Prometheus text on the metrics port: counters
// and gauges, each with optional labels, histograms, and gauges read when scraped (resident
// memory, a queue's length). Whoever counts is handed the Metrics it counts into; the objects it
// returns live as long as it does, and counting on them takes no lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace server {

// Label name and value pairs, e.g. {{"reason", "timeout"}}.
using MetricLabels = std::vector<std::pair<std::string, std::string>>;

class Counter {
public:
    void add(std::uint64_t amount = 1) { value_.fetch_add(amount, std::memory_order_relaxed); }
    std::uint64_t value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> value_{0};
};

class Gauge {
public:
    void set(std::int64_t value) { value_.store(value, std::memory_order_relaxed); }
    void add(std::int64_t amount) { value_.fetch_add(amount, std::memory_order_relaxed); }
    std::int64_t value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> value_{0};
};

class Histogram {
public:
    // bounds: the buckets' upper bounds, ascending; a +Inf bucket follows them.
    explicit Histogram(std::vector<double> bounds);
    void observe(double value);

    struct Snapshot {
        std::vector<std::uint64_t> cumulative; // one per bound, then +Inf
        double sum = 0;
        std::uint64_t count = 0;
    };
    Snapshot snapshot() const;
    const std::vector<double>& bounds() const { return bounds_; }

private:
    std::vector<double> bounds_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;
    std::atomic<std::uint64_t> count_{0};
    // Microunits, so the sum stays exact and lock-free.
    std::atomic<std::int64_t> sumMicros_{0};
};

// Seconds from 0.5 ms to 10 s: storage and request durations.
std::vector<double> latencyBuckets();

class Metrics {
public:
    // The same name and labels always give the same object; help and kind are fixed by the first
    // call for a name. Names follow Prometheus' rules ("norrik_logins_total").
    Counter& counter(const std::string& name, const std::string& help, const MetricLabels& labels = {});
    Gauge& gauge(const std::string& name, const std::string& help, const MetricLabels& labels = {});
    Histogram& histogram(const std::string& name, const std::string& help, const MetricLabels& labels = {},
                         std::vector<double> bounds = latencyBuckets());
    // read is called at every scrape, on the scraping thread.
    void gaugeReadAtScrape(const std::string& name, const std::string& help, std::function<double()> read,
                           const MetricLabels& labels = {});

    // Every figure in the Prometheus text exposition format.
    std::string render() const;

private:
    enum class Kind { Counter, Gauge, Histogram };
    struct Series {
        std::unique_ptr<Counter> counter;
        std::unique_ptr<Gauge> gauge;
        std::unique_ptr<Histogram> histogram;
        std::function<double()> read;
    };
    struct Family {
        Kind kind;
        std::string help;
        std::map<std::string, Series> series; // by rendered label set
    };

    Series& series(const std::string& name, const std::string& help, Kind kind, const MetricLabels& labels);

    mutable std::mutex mutex_;
    std::map<std::string, Family> families_;
};

// This process's resident memory in bytes, 0 when it cannot be read.
double residentMemoryBytes();

} // namespace server
