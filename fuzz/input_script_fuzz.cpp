// Feeds arbitrary text to the headless runner's input-script reader: a script it takes gives
// commands in frame order, none before frame 0, with a known key for every press and release.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platformer/headless_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseInputScript(text, commands, error)) return 0;
    int previousFrame = 0;
    for (const ScriptCommand& command : commands) {
        if (command.frame < previousFrame) __builtin_trap();
        previousFrame = command.frame;
        const bool keyed = command.kind == ScriptCommand::Kind::PRESS || command.kind == ScriptCommand::Kind::RELEASE;
        if (keyed && command.key != "left" && command.key != "right" && command.key != "jump") __builtin_trap();
    }
    return 0;
}
