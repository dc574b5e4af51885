/*
 * Turns named messages into JSON text and back, and passes them between the game and one platform
 * side. Outgoing messages go through buildMessageText to receiveFromGame; incoming text goes
 * through parseMessageText to the matching handlers, in the order they were added. Calls are
 * direct, so an answer can arrive while sendMessage is still running.
 */
#include "core/native_bridge.h"

#include <jansson.h>
#include <memory>
#include <utility>

#include "engine/log.h"

namespace {

constexpr const char* kNameKey = "calling_method_name";
constexpr const char* kParametersKey = "calling_method_params";

struct JsonRelease {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonRelease>;

NativeBridge::PlatformSideMaker& platformSideMaker()
{
    static NativeBridge::PlatformSideMaker maker;
    return maker;
}

} // namespace

void NativeBridge::setPlatformSideMaker(PlatformSideMaker maker) { platformSideMaker() = std::move(maker); }

NativeBridge* NativeBridge::sharedNativeBridge()
{
    // Runs once, so a maker set after the first call has no effect on this bridge. The maker must
    // use the bridge it is handed: calling sharedNativeBridge from inside it would re-enter this
    // unfinished initialisation.
    static NativeBridge* bridge = [] {
        auto* made = new NativeBridge();
        if (platformSideMaker()) made->setPlatformSide(platformSideMaker()(*made));
        return made;
    }();
    return bridge;
}

std::string NativeBridge::buildMessageText(const std::string& name, const BridgeParameters* parameters)
{
    JsonPtr message(json_object());
    json_object_set_new(message.get(), kNameKey, json_stringn(name.data(), name.size()));
    // A null pointer leaves the key out, while an empty map still writes an empty object;
    // hasParameters keeps the two apart when a text is parsed.
    if (parameters) {
        json_t* object = json_object();
        for (const auto& [key, value] : *parameters)
            json_object_set_new(object, key.c_str(), json_stringn(value.data(), value.size()));
        json_object_set_new(message.get(), kParametersKey, object);
    }
    char* text = json_dumps(message.get(), JSON_COMPACT | JSON_PRESERVE_ORDER);
    std::string result = text ? text : "";
    free(text);
    return result;
}

bool NativeBridge::parseMessageText(const std::string& messageText, ParsedMessage& message)
{
    json_error_t error;
    JsonPtr root(json_loadb(messageText.data(), messageText.size(), 0, &error));
    if (!root) {
        engine::log("NativeBridge: bad message at line %d: %s", error.line, error.text);
        return false;
    }
    // Jansson returns null both for a root that is not an object and for a name that is not a
    // string, so one check covers both. The text belongs to root and is copied below.
    const char* name = json_string_value(json_object_get(root.get(), kNameKey));
    if (!name) {
        engine::log("NativeBridge: message without %s dropped", kNameKey);
        return false;
    }
    // Reset only after the name is found: a failed parse leaves the caller's message as it was.
    message = ParsedMessage{};
    message.name = name;
    json_t* parameters = json_object_get(root.get(), kParametersKey);
    if (json_is_object(parameters)) {
        message.hasParameters = true;
        const char* key;
        json_t* value;
        json_object_foreach(parameters, key, value) {
            if (json_is_string(value))
                message.parameters[key] = std::string(json_string_value(value), json_string_length(value));
        }
    }
    return true;
}

void NativeBridge::sendMessage(const std::string& name, const BridgeParameters* parameters)
{
    std::string text = buildMessageText(name, parameters);
    if (!platformSide_) {
        engine::log("NativeBridge: no platform side for %s", name.c_str());
        return;
    }
    platformSide_->receiveFromGame(text);
}

void NativeBridge::addHandler(const std::string& group, const std::string& name, BridgeHandler handler,
                              engine::Ref* target)
{
    // Duplicates are kept, so a handler added twice runs twice per message.
    registrations_.push_back({group, name, std::move(handler), target});
}

void NativeBridge::removeHandlersOfGroup(const std::string& group)
{
    std::erase_if(registrations_, [&](const Registration& r) { return r.group == group; });
}

void NativeBridge::receiveFromPlatform(const std::string& messageText)
{
    ParsedMessage message;
    if (!parseMessageText(messageText, message)) return;
    // A handler may add or remove registrations while it runs.
    std::vector<Registration> matching;
    for (const auto& registration : registrations_)
        if (registration.name == message.name) matching.push_back(registration);
    // Runs on the copy: a handler removed during this loop still gets the current message, and one
    // added waits for the next.
    for (const auto& registration : matching)
        registration.handler(registration.target, message.hasParameters ? &message.parameters : nullptr);
}
