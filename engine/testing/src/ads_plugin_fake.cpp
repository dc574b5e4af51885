/*
 * Show and hide calls are appended to calls and set showing_ to match, while the report methods
 * call the current listener directly and return false when there is none.
 */
#include "engine/testing/ads_plugin_fake.h"

namespace engine {

void AdsPluginFake::showAds(const AdsInfo& info, int position)
{
    calls.push_back({"show", info, position});
    showing_ = true;
}

void AdsPluginFake::hideAds(const AdsInfo& info)
{
    calls.push_back({"hide", info, 0});
    showing_ = false;
}

bool AdsPluginFake::reportResult(int code, const std::string& message)
{
    if (!listener) return false;
    listener->onAdsResult(code, message);
    return true;
}

bool AdsPluginFake::reportPoints(int points)
{
    if (!listener) return false;
    listener->onPlayerGetPoints(this, points);
    return true;
}

} // namespace engine
