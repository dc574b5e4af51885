/*
 * Formats a message into one string, hands it to the sink if one is set, then prints it unless
 * quiet.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {
namespace {
bool quiet = false;
std::function<void(const std::string&)>& sink()
{
    // Built on first use, so logging also works during static initialization elsewhere.
    static std::function<void(const std::string&)> s;
    return s;
}
} // namespace

void log(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring the length uses up an argument list, so it works on a copy.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    if (sink()) sink()(line);
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

void setLogQuiet(bool q) { quiet = q; }
void setLogSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

} // namespace engine
