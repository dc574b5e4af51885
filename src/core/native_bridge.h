#pragma once
// The JSON message bridge between the game and the platform side of the application. Both
// directions carry one JSON object text:
//   {"calling_method_name": <name>, "calling_method_params": {<key>: <string>, ...}}
// with "calling_method_params" left out when a message has no parameters. The platform answers,
// when it has something to say, by handing such a text back to receiveFromPlatform, which calls
// the handlers registered under the message's name. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Ref;
}

using BridgeParameters = std::map<std::string, std::string>;
// parameters is null when the message came without any.
using BridgeHandler = std::function<void(engine::Ref* target, const BridgeParameters* parameters)>;

// The platform end of the bridge: takes the game's message texts.
class NativePlatformSide {
public:
    virtual ~NativePlatformSide() = default;
    virtual void receiveFromGame(const std::string& messageText) = 0;
};

class NativeBridge {
public:
    // Makes the platform side of the game's bridge when the bridge is first asked for. The
    // platform stands above every layer of the game, so start-up hands it in before that (on a
    // desktop app/desktop_platform_side.h); without one the bridge has no platform side.
    using PlatformSideMaker = std::function<NativePlatformSide*(NativeBridge& bridge)>;
    static void setPlatformSideMaker(PlatformSideMaker maker);
    // The game's bridge, wired to what the platform side maker made.
    static NativeBridge* sharedNativeBridge();

    NativeBridge() = default;
    NativeBridge(const NativeBridge&) = delete;
    NativeBridge& operator=(const NativeBridge&) = delete;

    void setPlatformSide(NativePlatformSide* platformSide) { platformSide_ = platformSide; }
    NativePlatformSide* getPlatformSide() const { return platformSide_; }

    // Returns once the platform side has taken the text; parameters may be null.
    void sendMessage(const std::string& name, const BridgeParameters* parameters);
    void addHandler(const std::string& group, const std::string& name, BridgeHandler handler, engine::Ref* target);
    void removeHandlersOfGroup(const std::string& group);

    // The entry point of the platform's answers. Texts that do not parse, or that carry no
    // message name, are logged and dropped; names without a handler are ignored.
    void receiveFromPlatform(const std::string& messageText);

    // The bridge text of a message; parameters may be null.
    static std::string buildMessageText(const std::string& name, const BridgeParameters* parameters);
    struct ParsedMessage {
        std::string name;
        bool hasParameters = false;
        BridgeParameters parameters;
    };
    // Only string parameters cross the bridge; values of any other JSON type are left out.
    static bool parseMessageText(const std::string& messageText, ParsedMessage& message);

private:
    struct Registration {
        std::string group;
        std::string name;
        BridgeHandler handler;
        engine::Ref* target;
    };

    NativePlatformSide* platformSide_ = nullptr;
    std::vector<Registration> registrations_;
};
