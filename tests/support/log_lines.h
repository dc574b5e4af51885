/*
 * The constructor installs a sink that appends to a vector, the query methods read that vector,
 * and the destructor removes the sink before the vector goes.
 */
#pragma once
// Log lines captured by a test.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"

namespace test_support {

// Collects every log line while alive and keeps the test output quiet.
class LogLines {
public:
    LogLines()
    {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogLines()
    {
        engine::setLogSink(nullptr);
        engine::setLogQuiet(false);
    }
    // The sink holds this object's address, so a copy would receive no new lines, and its
    // destructor would end the capture for the first.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Matches a whole line exactly; containsPart() accepts a fragment.
    bool contains(const std::string& line) const
    {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool containsPart(const std::string& part) const
    {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

} // namespace test_support
