/*
 * Logins and Graph requests wait with their callbacks and are answered oldest first, inside the
 * answer methods. An answered login leaves its queue, while Graph requests stay in apiCalls and
 * answeredApiCalls_ counts past them.
 */
#include "engine/testing/facebook_plugin_fake.h"

namespace engine {

void FacebookPluginFake::login(const std::string& permissions, LoginCallback callback)
{
    loginPermissions.push_back(permissions);
    pendingLogins_.push_back(std::move(callback));
}

void FacebookPluginFake::logout()
{
    loggedIn = false;
    ++logouts;
}

void FacebookPluginFake::api(const std::string& path, const std::string& method, const ApiParams& params,
                             ApiCallback callback)
{
    apiCalls.push_back({path, method, params, std::move(callback)});
}

bool FacebookPluginFake::answerLogin(int code, const std::string& message)
{
    if (pendingLogins_.empty()) return false;
    LoginCallback callback = std::move(pendingLogins_.front());
    pendingLogins_.erase(pendingLogins_.begin());
    // Set before the callback runs, so the callback already finds the session open.
    if (code == RESULT_OK) loggedIn = true;
    if (callback) callback(code, message);
    return true;
}

bool FacebookPluginFake::answerApi(int code, const std::string& jsonText)
{
    if (answeredApiCalls_ >= apiCalls.size()) return false;
    // Copied, so the record stays whole and a callback that sends another request can grow
    // apiCalls.
    ApiCallback callback = apiCalls[answeredApiCalls_++].callback;
    if (callback) callback(code, jsonText);
    return true;
}

} // namespace engine
