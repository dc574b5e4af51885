// The metrics registry and its Prometheus text: what a scraper parses must come out exactly.
#include "app/metrics.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using server::Metrics;

TEST(Metrics, CountersWithLabelsAreKeptApartUnderOneFamily)
{
    Metrics metrics;
    metrics.counter("norrik_closed_total", "Connections closed.", {{"reason", "timeout"}}).add(2);
    metrics.counter("norrik_closed_total", "Connections closed.", {{"reason", "peer"}}).add();
    metrics.counter("norrik_closed_total", "Connections closed.", {{"reason", "timeout"}}).add();
    EXPECT_EQ(metrics.render(),
              "# HELP norrik_closed_total Connections closed.\n"
              "# TYPE norrik_closed_total counter\n"
              "norrik_closed_total{reason=\"peer\"} 1\n"
              "norrik_closed_total{reason=\"timeout\"} 3\n");
}

TEST(Metrics, HistogramBucketsAreCumulativeWithSumAndCount)
{
    Metrics metrics;
    auto& latency = metrics.histogram("norrik_storage_seconds", "Storage latency.", {{"db", "sqlite"}}, {0.01, 0.1});
    for (double seconds : {0.005, 0.05, 0.05, 3.0}) latency.observe(seconds);
    EXPECT_EQ(metrics.render(),
              "# HELP norrik_storage_seconds Storage latency.\n"
              "# TYPE norrik_storage_seconds histogram\n"
              "norrik_storage_seconds_bucket{db=\"sqlite\",le=\"0.01\"} 1\n"
              "norrik_storage_seconds_bucket{db=\"sqlite\",le=\"0.1\"} 3\n"
              "norrik_storage_seconds_bucket{db=\"sqlite\",le=\"+Inf\"} 4\n"
              "norrik_storage_seconds_sum{db=\"sqlite\"} 3.105\n"
              "norrik_storage_seconds_count{db=\"sqlite\"} 4\n");
}

TEST(Metrics, GaugesSetOrReadAtScrapeAndLabelValuesEscaped)
{
    Metrics metrics;
    metrics.gauge("norrik_open", "Open.").set(5);
    metrics.gauge("norrik_open", "Open.").add(-2);
    metrics.gaugeReadAtScrape("norrik_queue", "Queue.", [] { return 7.0; }, {{"path", "a\"b\\c\nd"}});
    const std::string text = metrics.render();
    EXPECT_NE(text.find("norrik_open 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("norrik_queue{path=\"a\\\"b\\\\c\\nd\"} 7\n"), std::string::npos) << text;
    EXPECT_THROW(metrics.counter("norrik_open", "Open."), std::logic_error);
}

TEST(Metrics, CountingFromManyThreadsLosesNothing)
{
    Metrics metrics;
    auto& frames = metrics.counter("norrik_frames_total", "Frames.", {{"command", "ping"}});
    auto& latency = metrics.histogram("norrik_seconds", "Seconds.");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                frames.add();
                latency.observe(0.002);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(frames.value(), 40000u);
    EXPECT_EQ(latency.snapshot().count, 40000u);
    EXPECT_NEAR(latency.snapshot().sum, 80.0, 1e-6);
}

TEST(Metrics, ResidentMemoryIsReadFromTheSystem) { EXPECT_GT(server::residentMemoryBytes(), 1024.0 * 1024.0); }

} // namespace
