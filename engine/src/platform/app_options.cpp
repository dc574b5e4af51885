/*
 * Reads the command line into AppOptions and answers two questions about a run: which frames are
 * drawn and how numbered screenshots are called. Parsing is all or nothing, as one unknown
 * argument or bad value logs the usage and gives nullopt.
 */
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "engine/log.h"
#include "engine/platform/application.h"

namespace engine {
namespace {

// The whole text must be a number: "12px", "+5", " 5" and an empty text fail. The value may have
// been written even when false is returned, as "12px" stores 12.
bool parseInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" fails on "600x2".
bool parseSize(const std::string& text, int& width, int& height)
{
    auto x = text.find('x');
    return x != std::string::npos && parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height) &&
           width > 0 && height > 0;
}

} // namespace

// Expects the arguments without the program name, since the first entry is checked like the
// others. A repeated option takes its last value.
std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& arguments)
{
    AppOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Tested before each arguments[i + 1], which keeps the index in range. An option whose
        // value is missing or bad falls through to the error branch.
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
        } else if (argument == "--screenshot-every" && hasValue &&
                   parseInt(arguments[i + 1], options.screenshotEvery) && options.screenshotEvery > 0) {
            ++i;
        } else if (argument == "--size" && hasValue &&
                   parseSize(arguments[i + 1], options.windowWidth, options.windowHeight)) {
            options.sizeGiven = true;
            ++i;
        } else {
            log("bad argument \"%s\"; use --headless, --frames N, --screenshot PATH, --screenshot-every N, "
                "--stats, --size WxH",
                argument.c_str());
            return std::nullopt;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (options.screenshotEvery > 0 && options.screenshotPath.empty()) {
        log("--screenshot-every names its pictures after --screenshot PATH; give both");
        return std::nullopt;
    }
    return options;
}

// "shots/run.png" with frame 42 becomes "shots/run-000042.png". The zero padding keeps names in
// frame order up to 999999.
std::string seriesPicturePath(const std::string& path, int frame)
{
    const std::filesystem::path whole(path);
    char number[16];
    std::snprintf(number, sizeof number, "-%06d", frame);
    std::filesystem::path series = whole;
    series.replace_filename(whole.stem().string() + number + whole.extension().string());
    return series.string();
}

bool frameIsDrawn(const AppOptions& options, int stepsRun, bool lastFrame)
{
    if (!options.headless || options.stats) return true;
    if (lastFrame && !options.screenshotPath.empty()) return true;
    // With a step of 10, frames 10, 20 and so on are drawn, but not 0. The first test also
    // prevents a remainder by zero.
    return options.screenshotEvery > 0 && stepsRun > 0 && stepsRun % options.screenshotEvery == 0;
}

} // namespace engine
