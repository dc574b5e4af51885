/*
 * Turns the game's calls into named bridge messages and keeps the device id that comes back.
 * Creation runs in a fixed order, the handler registered first and the request sent second, so an
 * answer delivered during the request itself is not missed.
 */
#include "core/native_adapter.h"

#include "core/utilities.h"

NativeAdapter* NativeAdapter::sharedNativeAdapter()
{
    // Kept before the first request goes out: the platform may answer at once, and whatever
    // hears that answer may already ask for the adapter.
    static NativeAdapter* adapter = nullptr;
    if (!adapter) {
        adapter = createRegistered(NativeBridge::sharedNativeBridge()).detach();
        adapter->request_get_device_id();
    }
    return adapter;
}

engine::RefPtr<NativeAdapter> NativeAdapter::createOnBridge(NativeBridge* bridge)
{
    auto adapter = createRegistered(bridge);
    adapter->request_get_device_id();
    return adapter;
}

engine::RefPtr<NativeAdapter> NativeAdapter::createRegistered(NativeBridge* bridge)
{
    auto adapter = engine::makeRef<NativeAdapter>(bridge);
    adapter->init();
    bridge->addHandler(kHandlerGroup, "respond_get_device_id",
                       [adapter = adapter.get()](engine::Ref* target, const BridgeParameters* parameters) {
                           adapter->respond_get_device_id(target, parameters);
                       },
                       adapter.get());
    return adapter;
}

NativeAdapter::NativeAdapter(NativeBridge* bridge) : bridge_(bridge) {}

// The handler holds a bare pointer to this adapter, so it must go before the adapter does, and the
// bridge has to outlive both. Removal takes out every registration of the group on this bridge.
NativeAdapter::~NativeAdapter() { bridge_->removeHandlersOfGroup(kHandlerGroup); }

// The bridge's message names are kept: the phone side of the application answers to them.
void NativeAdapter::request_get_device_id() { bridge_->sendMessage("request_get_device_id", nullptr); }

void NativeAdapter::respond_get_device_id(engine::Ref*, const BridgeParameters* parameters)
{
    // An answer without parameters or without Device_ID leaves the id as it was.
    if (!parameters) return;
    auto found = parameters->find("Device_ID");
    if (found != parameters->end()) deviceId_ = found->second;
}

void NativeAdapter::submit_score(int round, long time)
{
    auto* utilities = Utilities::shareUtilities();
    BridgeParameters parameters;
    // Numbers travel as text because the bridge carries string values only: round 3 goes out as
    // "3".
    parameters["round"] = utilities->itoa(round);
    parameters["time"] = utilities->ltoa(time);
    bridge_->sendMessage("submit_score", &parameters);
}

void NativeAdapter::open_leaderboard(int round)
{
    BridgeParameters parameters = {{"round", Utilities::shareUtilities()->itoa(round)}};
    bridge_->sendMessage("open_leaderboard", &parameters);
}
