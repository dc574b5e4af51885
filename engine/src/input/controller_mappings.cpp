/*
 * Reads a text file of game controller mappings, hands the lines meant for the current platform to
 * SDL and returns how many were added or refused. A missing file is an ordinary result, shown only
 * by the found flag staying false, while an unreadable file or refused lines are logged.
 */
#include "engine/input/controller_mappings.h"

#include <SDL_gamecontroller.h>
#include <SDL_platform.h>

#include <filesystem>
#include <string_view>

#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace {

// The platform a mapping line names; empty when it names none (SDL then takes it as ours).
std::string_view platformOf(std::string_view line)
{
    constexpr std::string_view kField = "platform:";
    const size_t at = line.find(kField);
    if (at == std::string_view::npos) return {};
    std::string_view rest = line.substr(at + kField.size());
    // "platform:Linux," gives "Linux". Without a closing comma find returns npos, and substr takes
    // the rest of the line.
    return rest.substr(0, rest.find(','));
}

} // namespace

ControllerMappingsLoad loadControllerMappings(const std::string& path)
{
    ControllerMappingsLoad load;
    std::error_code missing;
    // The error code keeps the check from throwing; a path that cannot be examined is treated as
    // missing.
    if (!std::filesystem::exists(path, missing)) return load;
    load.found = true;
    auto bytes = readCappedFile(path, FileKind::ControllerMappings);
    if (!bytes) {
        log("%s: cannot be read; game pads use SDL's own mappings", kControllerMappingsFile);
        return load;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    int lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then moves past the end and the loop finishes.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank, comment and foreign lines are skipped, so the logged number
        // matches the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::string_view platform = platformOf(line);
        if (!platform.empty() && platform != SDL_GetPlatform()) continue;
        // SDL returns 0 when it updates a known mapping, so updates count as added too. The copy
        // supplies the terminating null that a view lacks.
        if (SDL_GameControllerAddMapping(std::string(line).c_str()) >= 0) {
            ++load.added;
        } else if (load.refused++ == 0) {
            load.firstRefusedLine = lineNumber;
        }
    }
    if (load.refused > 0)
        log("%s: %d lines are not mappings SDL can take (the first is line %d); %d mappings added",
            kControllerMappingsFile, load.refused, load.firstRefusedLine, load.added);
    return load;
}

} // namespace engine
