#pragma once
// Platform plug-ins (advertising, social networks) by name. The platform layer installs the
// plug-ins it has; a desktop build installs none, so loading gives null and the game goes on
// without them. Main thread only.
#include <map>
#include <memory>
#include <string>

namespace engine {

class Plugin {
public:
    virtual ~Plugin() = default;
};

class PluginManager {
public:
    static PluginManager& getInstance();

    // The plug-in installed under the name, or null.
    Plugin* loadPlugin(const std::string& name) const;
    // Replaces what the name held; null removes it.
    void installPlugin(const std::string& name, std::unique_ptr<Plugin> plugin);

private:
    PluginManager() = default;
    std::map<std::string, std::unique_ptr<Plugin>> plugins_;
};

} // namespace engine
