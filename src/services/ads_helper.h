#pragma once
// The one banner advertisement of the game. Banners show only once switched on (the server's
// version answer does that); a received ad hides itself again after a while, and a new show
// cancels that pending hide. Without the platform's ads plug-in, showing and hiding do nothing.
#include <string>

#include "engine/plugins/ads_plugin.h"
#include "engine/scene/node.h"

class AdsHelper : public engine::Node, public engine::AdsListener {
public:
    // Kept: the platform layer installs the advertising plug-in under this name.
    static constexpr const char* kPluginName = "AdsAdmob";
    static constexpr float kAutoHideSeconds = 14.0f;
    // Banner position in the plug-in's numbering: 1 is the top of the screen.
    static constexpr int kBannerPosition = 1;

    static engine::RefPtr<AdsHelper> create();
    ~AdsHelper() override;
    bool init() override;

    void showAds();
    void hideAds();
    void setEnableAds(bool enable) { enabled_ = enable; }
    bool isEnableAds() const { return enabled_; }
    bool hasPlugin() const { return plugin_ != nullptr; }
    const engine::AdsInfo& getAdInfo() const { return adInfo_; }

    void onAdsResult(int code, const std::string& message) override;
    void onPlayerGetPoints(engine::AdsPlugin* plugin, int points) override;

private:
    engine::AdsPlugin* plugin_ = nullptr;
    int position_ = kBannerPosition;
    engine::AdsInfo adInfo_;
    bool enabled_ = false;
};
