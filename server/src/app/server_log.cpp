#include "app/server_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "app/log_text.h"

namespace server {

void logLine(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // One call per line keeps lines from threads whole; escaping keeps each event on one line.
    std::fprintf(stderr, "%s %s\n", stamp, escapedForLog(text).c_str());
}

}  // namespace server
