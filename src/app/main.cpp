#include <cstdio>
#include <string>
#include <vector>

#include "app/app_delegate.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") {
            std::printf("usage: norrik [--headless] [--frames N] [--screenshot FILE] [--stats] [--size WxH]\n");
            return 0;
        }
    }
    auto options = engine::parseAppOptions(arguments);
    if (!options) return 2;
    options->title = "My Game";
    AppDelegate app;
    return app.run(*options);
}
