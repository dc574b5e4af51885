#pragma once
// The advertising plug-in: banners shown and hidden on request, with results reported to one
// listener on the main thread. Result code 0 means an ad was received.
#include <map>
#include <string>

#include "engine/plugins/plugin_manager.h"

namespace engine {

class AdsPlugin;

using AdsInfo = std::map<std::string, std::string>;

class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(int code, const std::string& message) = 0;
    virtual void onPlayerGetPoints(AdsPlugin* plugin, int points) = 0;
};

class AdsPlugin : public Plugin {
public:
    static constexpr int RESULT_AD_RECEIVED = 0;

    virtual void configDeveloperInfo(const AdsInfo& developerInfo) = 0;
    // Null detaches the listener.
    virtual void setAdsListener(AdsListener* listener) = 0;
    virtual void setDebugMode(bool debug) = 0;
    virtual void showAds(const AdsInfo& info, int position) = 0;
    virtual void hideAds(const AdsInfo& info) = 0;
};

} // namespace engine
