/*
 * Keeps the current Runtime's plugins by name and owns them; the manager is made on first use.
 */
#include "engine/plugins/plugin_manager.h"

#include "platform/runtime.h"

namespace engine {

PluginManager& PluginManager::getInstance()
{
    auto& plugins = Runtime::current().plugins;
    if (!plugins) plugins.reset(new PluginManager());
    return *plugins;
}

Plugin* PluginManager::loadPlugin(const std::string& name) const
{
    auto it = plugins_.find(name);
    return it == plugins_.end() ? nullptr : it->second.get();
}

void PluginManager::installPlugin(const std::string& name, std::unique_ptr<Plugin> plugin)
{
    // Installing null removes the name. Replacing or removing destroys the old plugin, so pointers
    // from loadPlugin() then dangle.
    if (plugin) {
        plugins_[name] = std::move(plugin);
    } else {
        plugins_.erase(name);
    }
}

} // namespace engine
