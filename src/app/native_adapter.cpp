/*
 * Carries the device id request and the scores from the game to the platform over the bridge, as
 * named messages with text parameters. createOnBridge asks for the id, and the answer fills
 * deviceId_, which stays as it was when the answer lacks Device_ID.
 */
#include "app/native_adapter.h"

#include <cstdio>

namespace {

std::string formatted(const char* format, long value)
{
    // Room for any 64-bit long: the longest has 20 characters with its sign.
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

NativeAdapter* NativeAdapter::sharedNativeAdapter()
{
    static NativeAdapter* adapter = createOnBridge(NativeBridge::sharedNativeBridge()).detach();
    return adapter;
}

engine::RefPtr<NativeAdapter> NativeAdapter::createOnBridge(NativeBridge* bridge)
{
    auto adapter = engine::makeRef<NativeAdapter>(bridge);
    adapter->init();
    // Registered before the request, so an answer given while it is still being sent finds its
    // handler. The raw pointer holds because the destructor removes the group.
    bridge->addHandler(kHandlerGroup, "respond_get_device_id",
                       [adapter = adapter.get()](engine::Ref* target, const BridgeParameters* parameters) {
                           adapter->respond_get_device_id(target, parameters);
                       },
                       adapter.get());
    adapter->request_get_device_id();
    return adapter;
}

NativeAdapter::NativeAdapter(NativeBridge* bridge) : bridge_(bridge) {}

NativeAdapter::~NativeAdapter() { bridge_->removeHandlersOfGroup(kHandlerGroup); }

void NativeAdapter::request_get_device_id() { bridge_->sendMessage("request_get_device_id", nullptr); }

void NativeAdapter::respond_get_device_id(engine::Ref*, const BridgeParameters* parameters)
{
    if (!parameters) return;
    auto found = parameters->find("Device_ID");
    if (found != parameters->end()) deviceId_ = found->second;
}

void NativeAdapter::submit_score(int round, long time)
{
    BridgeParameters parameters = {{"round", formatted("%ld", round)}, {"time", formatted("%ld", time)}};
    bridge_->sendMessage("submit_score", &parameters);
}

void NativeAdapter::open_leaderboard(int round)
{
    BridgeParameters parameters = {{"round", formatted("%ld", round)}};
    bridge_->sendMessage("open_leaderboard", &parameters);
}
