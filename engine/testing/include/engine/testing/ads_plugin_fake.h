#pragma once
// A test double for the advertising plug-in: it writes down every call and reports results only
// when the test says so. Install it with
//   auto fake = std::make_unique<engine::AdsPluginFake>(); auto* ads = fake.get();
//   engine::PluginManager::getInstance().installPlugin("AdsAdmob", std::move(fake));
#include <string>
#include <vector>

#include "engine/plugins/ads_plugin.h"

namespace engine {

class AdsPluginFake : public AdsPlugin {
public:
    struct Call {
        std::string op; // "show" or "hide"
        AdsInfo info;
        int position = 0;
    };

    void configDeveloperInfo(const AdsInfo& info) override { developerInfo = info; }
    void setAdsListener(AdsListener* newListener) override { listener = newListener; }
    void setDebugMode(bool debug) override { debugMode = debug; }
    void showAds(const AdsInfo& info, int position) override;
    void hideAds(const AdsInfo& info) override;

    // Reports a result to the listener, as the ad network would; false without a listener.
    bool reportResult(int code, const std::string& message);
    bool reportPoints(int points);
    // Whether a banner is up after the calls so far.
    bool isShowing() const { return showing_; }

    AdsInfo developerInfo;
    AdsListener* listener = nullptr;
    bool debugMode = false;
    std::vector<Call> calls;

private:
    bool showing_ = false;
};

} // namespace engine
