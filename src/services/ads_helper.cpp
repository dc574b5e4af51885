/*
 * Forwards show and hide requests to the ads plug-in and reacts to its results. init() must run
 * first, because it loads the plug-in, registers this node as listener and fills the ad settings
 * that showing and hiding pass on. A received ad starts a timed action on this node, which is what
 * showAds() cancels.
 */
#include "services/ads_helper.h"

#include "core/game_settings.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/log.h"

engine::RefPtr<AdsHelper> AdsHelper::create() { return engine::createWith<AdsHelper>(); }

bool AdsHelper::init()
{
    // The cast gives null for a null result and for a plug-in of another type, so one null check
    // covers both.
    plugin_ = dynamic_cast<engine::AdsPlugin*>(engine::PluginManager::getInstance().loadPlugin(kPluginName));
    if (plugin_) {
        plugin_->configDeveloperInfo({{"AdmobID", GameSettings::shared().get(setting::kAdUnitId)}});
        plugin_->setAdsListener(this);
        plugin_->setDebugMode(true);
    }
    position_ = kBannerPosition;
    adInfo_ = {
        {"AdmobType", "1"},          {"AdmobSizeEnum", "1"}, {"FlurryAdsID", "BANNER_MAIN_VC"},
        {"FlurryAdsSize", "2"},      {"FBAdType", "1"},      {"FBAdSizeEnum", "1"},
    };
    enabled_ = false;
    return true;
}

AdsHelper::~AdsHelper()
{
    if (!plugin_) return;
    plugin_->hideAds(adInfo_);
    // Without this the plug-in could report a result to a destroyed node.
    plugin_->setAdsListener(nullptr);
}

void AdsHelper::showAds()
{
    if (!enabled_ || !plugin_) return;
    stopAllActions(); // a banner shown again stays until its own ad arrives
    plugin_->showAds(adInfo_, position_);
}

void AdsHelper::hideAds()
{
    if (plugin_) plugin_->hideAds(adInfo_);
}

void AdsHelper::onAdsResult(int code, const std::string& message)
{
    engine::log("OnAdsResult, code : %d, msg : %s", code, message.c_str());
    if (code != engine::AdsPlugin::RESULT_AD_RECEIVED) return;
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kAutoHideSeconds), engine::CallFunc::create([this] { hideAds(); })}));
}

void AdsHelper::onPlayerGetPoints(engine::AdsPlugin*, int points)
{
    engine::log("Player get points : %d", points);
}
