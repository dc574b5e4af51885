#include <cstdio>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platformer/headless_runner.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") {
            std::printf("usage: norrik [--headless] [--frames N] [--screenshot FILE] [--screenshot-every N] [--stats]\n"
                        "              [--size WxH]\n"
                        "       norrik --level MAP [--start-cell X,Y] [--input SCRIPT] [--frames N]\n"
                        "              [--trace FILE] [--screenshot FILE] [--screenshot-every N] [--stats]\n");
            return 0;
        }
    }
    const int levelRun = runHeadlessLevel(argc, argv);
    if (levelRun >= 0) return levelRun;
    auto options = engine::parseAppOptions(arguments);
    if (!options) return 2;
    options->title = "Norrik";
    AppDelegate app;
    return app.run(*options);
}
