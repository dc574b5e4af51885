/*
 * Turns command-line arguments into an AppOptions value. The loop reads from left to right, an
 * option with a value also consumes the argument after it, and the first argument that cannot be
 * taken ends the parse with one log line and nullopt.
 */
#include <charconv>
#include <cstdio>

#include "engine/application.h"
#include "engine/log.h"

namespace engine {
namespace {

bool parseInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Both tests are needed: from_chars reads 12 from "12x" without an error but stops before the
    // end.
    return error == std::errc() && stop == end;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    auto x = text.find('x');
    // "640x480" splits at index 3 into 640 and 480. In "1x2x3" the height text is "2x3", which
    // parseInt refuses.
    return x != std::string::npos && parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height) &&
           width > 0 && height > 0;
}

} // namespace

std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& arguments)
{
    AppOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--stats") {
            options.stats = true;
        } else if (argument == "--frames" && hasValue && parseInt(arguments[i + 1], options.frameLimit) &&
                   options.frameLimit >= 0) {
            ++i;
        } else if (argument == "--screenshot" && hasValue && !arguments[i + 1].empty()) {
            options.screenshotPath = arguments[++i];
        } else if (argument == "--size" && hasValue &&
                   parseSize(arguments[i + 1], options.windowWidth, options.windowHeight)) {
            ++i;
        } else {
            // A known option whose value is missing or malformed also lands here, so the message
            // then names the option, not its value.
            log("bad argument \"%s\"; use --headless, --frames N, --screenshot PATH, --stats, --size WxH",
                argument.c_str());
            return std::nullopt;
        }
    }
    return options;
}

} // namespace engine
