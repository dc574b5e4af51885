#include "engine/facebook_plugin.h"

#include "engine/log.h"
#include "engine/main_thread_queue.h"

namespace engine {

FacebookPlugin* facebookPlugin()
{
    if (auto* installed = dynamic_cast<FacebookPlugin*>(PluginManager::getInstance().loadPlugin(kFacebookPluginName)))
        return installed;
    static FacebookPluginDesktop desktop;
    return &desktop;
}

// Answers come later on the main thread, as a real network would give them, so that callers
// never see their callback run inside their own call.
void FacebookPluginDesktop::login(const std::string&, LoginCallback callback)
{
    log("Facebook: %s", kNotAvailable);
    if (!callback) return;
    runOnMainThread([callback] { callback(RESULT_FAILED, kNotAvailable); });
}

void FacebookPluginDesktop::api(const std::string&, const std::string&, const ApiParams&, ApiCallback callback)
{
    if (!callback) return;
    runOnMainThread([callback] { callback(RESULT_FAILED, "{\"error\":\"Facebook is not available on this device\"}"); });
}

} // namespace engine
