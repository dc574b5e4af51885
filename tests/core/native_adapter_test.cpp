// The native adapter's messages over the bridge: the device id and the leaderboards.
#include <gtest/gtest.h>

#include <jansson.h>
#include <string>
#include <vector>

#include "core/native_adapter.h"
#include "core/native_bridge.h"

namespace {

// Stands in for the platform: keeps every text the game sends.
class RecordingPlatformSide : public NativePlatformSide {
public:
    void receiveFromGame(const std::string& messageText) override { texts.push_back(messageText); }
    std::vector<std::string> texts;
};

// The parsed form of a text that crossed the bridge, read independently of the bridge's own parser.
struct Sent {
    // json_loads returns null for malformed text, so a test can check root before reading from it.
    // Otherwise it returns a reference that this struct owns.
    explicit Sent(const std::string& text) : root(json_loads(text.c_str(), 0, nullptr)) {}
    // json_decref accepts null, so a failed parse needs no special case.
    ~Sent() { json_decref(root); }
    std::string name() const { return json_string_value(json_object_get(root, "calling_method_name")); }
    // The result is borrowed from root and must not be released or kept after this object is gone.
    // It is null when the member is absent.
    json_t* parameters() const { return json_object_get(root, "calling_method_params"); }
    json_t* root;
};

class NativeAdapterTest : public ::testing::Test {
protected:
    // The platform side is connected before a test body makes its adapter, because creation
    // already sends the device id request. The adapters are locals of the test bodies, so they are
    // gone before the bridge is destroyed.
    void SetUp() override { bridge.setPlatformSide(&platform); }
    NativeBridge bridge;
    RecordingPlatformSide platform;
};

TEST_F(NativeAdapterTest, AsksForTheDeviceIdWithoutParameters)
{
    auto adapter = NativeAdapter::createOnBridge(&bridge);
    // The recording side never answers, so the adapter still reports its initial value, spelled
    // exactly like this.
    EXPECT_EQ(adapter->getDeviceId(), "unknow");
    ASSERT_EQ(platform.texts.size(), 1u);
    Sent sent(platform.texts[0]);
    ASSERT_NE(sent.root, nullptr) << platform.texts[0];
    EXPECT_EQ(sent.name(), "request_get_device_id");
    EXPECT_EQ(sent.parameters(), nullptr);
    // A single member means the parameters are left out altogether, not sent as an empty object or
    // a JSON null.
    EXPECT_EQ(json_object_size(sent.root), 1u);
}

TEST_F(NativeAdapterTest, LeaderboardMessagesCarryTheirNumbersAsText)
{
    auto adapter = NativeAdapter::createOnBridge(&bridge);
    adapter->submit_score(3, 125);
    adapter->open_leaderboard(7);
    // 5000000000 is above 4294967295, the 32-bit maximum, so narrowing the time anywhere on the
    // way would change the text that is sent.
    adapter->submit_score(13, 5000000000L);
    // One device id request from the creation plus the three calls above.
    ASSERT_EQ(platform.texts.size(), 4u);

    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> parameters;
    } expected[] = {
        {"submit_score", {{"round", "3"}, {"time", "125"}}},
        {"open_leaderboard", {{"round", "7"}}},
        {"submit_score", {{"round", "13"}, {"time", "5000000000"}}},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Index 0 holds the request sent at creation, so expected row i belongs to text i + 1.
        SCOPED_TRACE(platform.texts[i + 1]);
        Sent sent(platform.texts[i + 1]);
        EXPECT_EQ(sent.name(), expected[i].name);
        ASSERT_TRUE(json_is_object(sent.parameters()));
        // Equal sizes, together with finding each expected key below, rule out additional
        // parameters.
        EXPECT_EQ(json_object_size(sent.parameters()), expected[i].parameters.size());
        for (const auto& [key, value] : expected[i].parameters) {
            json_t* member = json_object_get(sent.parameters(), key);
            ASSERT_TRUE(json_is_string(member)) << key << " must be sent as a string";
            EXPECT_STREQ(json_string_value(member), value);
        }
    }
}

TEST_F(NativeAdapterTest, TakesTheDeviceIdFromTheAnswer)
{
    // The adapter has to exist before the answer comes in, since the bridge delivers to the
    // handlers registered at that moment.
    auto adapter = NativeAdapter::createOnBridge(&bridge);
    bridge.receiveFromPlatform(R"({"calling_method_name":"respond_get_device_id",)"
                               R"("calling_method_params":{"Device_ID":"a1b2-c3"}})");
    EXPECT_EQ(adapter->getDeviceId(), "a1b2-c3");
}

TEST_F(NativeAdapterTest, MalformedAnswersChangeNothing)
{
    auto adapter = NativeAdapter::createOnBridge(&bridge);
    // In order: no parameters, empty parameters, a key in the wrong case, a number for a string,
    // parameters that are no object, another message, no message name, a missing closing brace,
    // empty text and an array at the top level.
    const char* answers[] = {
        R"({"calling_method_name":"respond_get_device_id"})",
        R"({"calling_method_name":"respond_get_device_id","calling_method_params":{}})",
        R"({"calling_method_name":"respond_get_device_id","calling_method_params":{"device_id":"x"}})",
        R"({"calling_method_name":"respond_get_device_id","calling_method_params":{"Device_ID":42}})",
        R"({"calling_method_name":"respond_get_device_id","calling_method_params":"Device_ID"})",
        R"({"calling_method_name":"other_message","calling_method_params":{"Device_ID":"x"}})",
        R"({"calling_method_params":{"Device_ID":"x"}})",
        R"({"calling_method_name":"respond_get_device_id","calling_method_params":{"Device_ID":"x"})",
        "",
        "[1,2]",
    };
    // One adapter takes the whole list, so an id wrongly accepted from one answer would also show
    // up in the checks after it.
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        bridge.receiveFromPlatform(answer);
        EXPECT_EQ(adapter->getDeviceId(), "unknow");
    }
}

TEST_F(NativeAdapterTest, ADestroyedAdapterNoLongerHearsAnswers)
{
    int calls = 0;
    // A second listener for the same message under its own group shows whether the bridge still
    // delivers once the adapter is gone.
    bridge.addHandler("Other", "respond_get_device_id", [&](engine::Ref*, const BridgeParameters*) { ++calls; },
                      nullptr);
    {
        // The inner scope ends the adapter's life before the answer is delivered.
        auto adapter = NativeAdapter::createOnBridge(&bridge);
    }
    bridge.receiveFromPlatform(R"({"calling_method_name":"respond_get_device_id",)"
                               R"("calling_method_params":{"Device_ID":"late"}})");
    EXPECT_EQ(calls, 1) << "only the adapter's own group goes with it";
}

TEST(NativeAdapterShared, AnAnswerToTheFirstRequestAlreadyFindsTheAdapter)
{
    // The desktop platform answers inside the request, so whatever hears the device id may ask
    // for the adapter before its first creation has returned.
    NativeBridge* bridge = NativeBridge::sharedNativeBridge();
    // Filled from inside the handler. A nested call to sharedNativeAdapter() must return the
    // instance being created, not make a second one.
    NativeAdapter* heard = nullptr;
    bridge->addHandler("Test", "respond_get_device_id",
                       [&](engine::Ref*, const BridgeParameters*) { heard = NativeAdapter::sharedNativeAdapter(); },
                       nullptr);
    NativeAdapter* adapter = NativeAdapter::sharedNativeAdapter();
    // If the adapter already existed, the line above sent nothing and the handler has not run;
    // this request makes sure that it does.
    adapter->request_get_device_id(); // an earlier test in this process may have made it already
    // The handler captures a local by reference while the shared bridge outlives this test, so it
    // must be removed before the function returns.
    bridge->removeHandlersOfGroup("Test");
    EXPECT_EQ(heard, adapter);
    EXPECT_NE(adapter->getDeviceId(), "unknow");
}

TEST(NativeBridgeText, RoundTripsParametersWithAwkwardCharacters)
{
    // Quotes need escaping in JSON, the three escaped bytes form one UTF-8 character, and an empty
    // value must come back as a present key, not be dropped.
    BridgeParameters parameters = {{"quote", "say \"hi\""}, {"unicode", "gi\xE1\xBB\x9D"}, {"empty", ""}};
    std::string text = NativeBridge::buildMessageText("m", &parameters);
    NativeBridge::ParsedMessage parsed;
    ASSERT_TRUE(NativeBridge::parseMessageText(text, parsed)) << text;
    EXPECT_EQ(parsed.name, "m");
    EXPECT_TRUE(parsed.hasParameters);
    EXPECT_EQ(parsed.parameters, parameters);
}

} // namespace
