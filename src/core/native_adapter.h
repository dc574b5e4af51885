#pragma once
// The game's one user of the native bridge: it asks the platform for the device id (the seed of
// the local save depends on it), hands finished rounds to the platform leaderboard and opens it.
#include <string>

#include "core/native_bridge.h"
#include "engine/scene/node.h"

class NativeAdapter : public engine::Node {
public:
    static constexpr const char* kHandlerGroup = "NativeAdapter";
    static constexpr const char* kUnknownDeviceId = "unknow";

    // The game's adapter, on the game's bridge; made at launch, it asks for the device id at once.
    static NativeAdapter* sharedNativeAdapter();
    // An adapter on another bridge; it registers its handler and asks for the device id.
    static engine::RefPtr<NativeAdapter> createOnBridge(NativeBridge* bridge);

    explicit NativeAdapter(NativeBridge* bridge);
    ~NativeAdapter() override;

    void request_get_device_id();
    void respond_get_device_id(engine::Ref* target, const BridgeParameters* parameters);
    void submit_score(int round, long time);
    void open_leaderboard(int round);

    // "unknow" until the platform has answered.
    const std::string& getDeviceId() const { return deviceId_; }

private:
    // Made, initialised and listening for the device id, but not yet asking for it.
    static engine::RefPtr<NativeAdapter> createRegistered(NativeBridge* bridge);

    NativeBridge* bridge_;
    std::string deviceId_ = kUnknownDeviceId;
};
