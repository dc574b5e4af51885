#pragma once
// printf-style engine log. Lines go to stderr unless quiet; tests can capture them through a sink.
#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setLogQuiet(bool quiet);
// Receives every formatted line (without the newline), quiet or not. Pass nullptr to remove.
void setLogSink(std::function<void(const std::string&)> sink);

} // namespace engine
