// The desktop's Facebook login as the player meets it: the dialog with the code, and what it
// shows or does when the code is confirmed, expires, is given up or Facebook cannot be reached.
// Facebook is scripted through the fake HTTP client behind the real desktop plug-in.
#include "services/facebook_device_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_controller_support.h"
#include "core/game_settings.h"
#include "engine/io/file_utils.h"
#include "engine/plugins/facebook_plugin.h"
#include "engine/render/render_backend.h"
#include "engine/testing/http_client_fake.h"
#include "engine/text/label.h"
#include "platform/main_thread_queue.h"
#include "ui/dialog_frame.h"
#include "ui/picture_button.h"

namespace {

// Plays a device login against a scripted HTTP client and checks the dialog it puts on the scene.
// The login call sends the first request, whose answer opens the dialog; stepping frames then
// brings the polls, and their answers end the login. Requests are answered by their index in
// sending order, so a test has to know how many went out before. The codes list collects the
// login's results, which lets a test check both the value and that it came once.
constexpr const char* kGraph = "http://127.0.0.1:9/graph";
// With a life of 10 seconds and a poll every 5, wait(5) makes one poll due and a second wait(5)
// uses up the code.
constexpr const char* kCodeAnswer =
    R"({"code":"DEVICE-CODE","user_code":"WXYZ-9876","verification_uri":"http://127.0.0.1:9/graph/device",)"
    R"("expires_in":10,"interval":5})";
// The answer to a poll while the code is unconfirmed: the login goes on, and the next poll follows
// after another interval.
constexpr const char* kWaiting = R"({"error":{"code":31,"error_subcode":1349174}})";

class FacebookDeviceDialogTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        auto fake = std::make_unique<engine::HttpClientFake>();
        // Taken before the move, because install() receives the ownership. It stays valid through
        // the test, as the client is next replaced in TearDown.
        http = fake.get();
        engine::HttpClient::install(std::move(fake));
        GameSettings::shared().overrideForTests(setting::kFacebookGraphBaseUrl, kGraph);
        GameSettings::shared().overrideForTests(setting::kFacebookAppId, "4242");
        GameSettings::shared().overrideForTests(setting::kFacebookClientToken, "client-secret");
        installDesktopFacebook();
    }
    // Undoes SetUp from the end: the plug-in goes while its HTTP client is still installed, and
    // the scene goes last. The reload drops the overridden settings.
    void TearDown() override
    {
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, nullptr);
        engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
        GameSettings::shared().reload();
        ControllerTest::TearDown();
    }

    static engine::FacebookPlugin* facebook() { return engine::facebookPlugin(); }
    void startLogin()
    {
        facebook()->login("public_profile,user_friends", [this](int code, const std::string&) { codes.push_back(code); });
        ASSERT_TRUE(http->respond(0, 200, kCodeAnswer));
    }
    // Sixty steps make a second; adding 0.5 rounds to the nearest step, so wait(5) gives 300. The
    // queue is drained afterwards so that work posted to the main thread in that time has run
    // before the test looks.
    void wait(float seconds)
    {
        steps(static_cast<int>(seconds * 60 + 0.5f));
        engine::drainMainThreadQueue();
    }
    // Null when no dialog is up. text(), buttonText() and pressButton() use the result unchecked,
    // so they need an open dialog.
    static DialogFrame* frame()
    {
        FacebookDeviceDialog* dialog = FacebookDeviceDialog::current();
        return dialog ? dialog->getFrame() : nullptr;
    }
    // Taps the middle of the first button in world coordinates, so the press takes the way of a
    // real touch instead of calling the button's action directly.
    static void pressButton()
    {
        PictureButton* button = frame()->getButtons().at(0);
        const engine::Size size = button->getContentSize();
        tap(button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        steps(1);
    }
    static std::string buttonText()
    {
        for (engine::Node* child : frame()->getButtons().at(0)->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
        return {};
    }
    static std::string text() { return frame()->getTextLabel()->getString(); }

    engine::HttpClientFake* http = nullptr;
    std::vector<int> codes;
};

TEST_F(FacebookDeviceDialogTest, TheCodeAndItsAddressAreShownAboveEverything)
{
    startLogin();
    FacebookDeviceDialog* dialog = FacebookDeviceDialog::current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), scene.get()) << "above the controller and its busy indicator";
    EXPECT_EQ(dialog->getLocalZOrder(), FacebookDeviceDialog::kZOrder);
    EXPECT_EQ(dialog->getCode(), "WXYZ-9876");
    EXPECT_EQ(frame()->getTitleLabel()->getString(), FacebookDeviceDialog::kTitle);
    EXPECT_NE(text().find("http://127.0.0.1:9/graph/device"), std::string::npos);
    EXPECT_EQ(buttonText(), "CANCEL");
    // getCode() only proves that the dialog knows the code; the search through the frame's labels
    // proves that it is on display.
    bool codeShown = false;
    for (engine::Node* child : frame()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) codeShown |= label->getString() == "WXYZ-9876";
    EXPECT_TRUE(codeShown);

    // Brings up the busy indicator so that the picture shows the dialog together with it. The
    // decrease at the end balances the count.
    controller->increaseLoading();
    steps(2);
    auto renderer = engine::createOffscreenRenderer(960, 640);
    renderer->setDesignSize(engine::Size(960, 640));
    engine::Director::getInstance().drawScene(*renderer);
    const std::filesystem::path writable = engine::FileUtils::getInstance().getWritablePath();
    // Saved above the writable directory, because that directory is deleted when the test process
    // ends.
    renderer->savePng((writable.parent_path().parent_path() / "facebook_device_dialog.png").string());
    controller->decreaseLoading();
}

TEST_F(FacebookDeviceDialogTest, AConfirmedCodeClosesTheDialogAndOpensTheSession)
{
    startLogin();
    wait(5);
    ASSERT_TRUE(http->respond(1, 200, R"({"access_token":"USER-TOKEN"})"));
    EXPECT_NE(FacebookDeviceDialog::current(), nullptr) << "up until the user behind the token is known";
    // The token sets off request 2, which asks for the user. Its answer closes the dialog and
    // reports the result.
    ASSERT_TRUE(http->respond(2, 200, R"({"id":"5551234","name":"Ivy Holly"})"));
    EXPECT_EQ(FacebookDeviceDialog::current(), nullptr);
    EXPECT_TRUE(facebook()->isLoggedIn());
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_OK});
}

TEST_F(FacebookDeviceDialogTest, CancelGivesUpTheLoginAndClosesTheDialog)
{
    startLogin();
    pressButton();
    EXPECT_EQ(FacebookDeviceDialog::current(), nullptr);
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    // Ten seconds span two poll intervals, so a count of 1, the code request alone, means that
    // polling stopped and not that no poll was due yet.
    wait(10);
    EXPECT_EQ(http->sentRequests().size(), 1u) << "no polls after cancelling";
}

TEST_F(FacebookDeviceDialogTest, AnExpiredCodeSaysSoUntilClosed)
{
    startLogin();
    wait(5);
    ASSERT_TRUE(http->respond(1, 400, kWaiting));
    wait(5);
    // Ten seconds have now passed, the whole life of the code, so this waiting answer ends the
    // login instead of leading to another poll.
    ASSERT_TRUE(http->respond(2, 400, kWaiting));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(text(), "The code has expired.\nLog in again for a new one.");
    EXPECT_EQ(buttonText(), "CLOSE");
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    pressButton();
    EXPECT_EQ(FacebookDeviceDialog::current(), nullptr);
}

TEST_F(FacebookDeviceDialogTest, FacebookOutOfReachSaysSo)
{
    facebook()->login("public_profile", [this](int code, const std::string&) { codes.push_back(code); });
    ASSERT_TRUE(http->respondFail(0, "Couldn't connect to server"));
    // No code ever arrived here, yet a dialog opens to carry the message.
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(text(), "Facebook cannot be reached.\nCheck your connection and try again.");
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
}

TEST_F(FacebookDeviceDialogTest, ANewCodeReplacesTheDialogOfAnOldOne)
{
    startLogin();
    pressButton();
    facebook()->login("public_profile", nullptr);
    // The fake keeps counting across logins, so the second code request has index 1.
    ASSERT_TRUE(http->respond(1, 200, kCodeAnswer));
    ASSERT_NE(FacebookDeviceDialog::current(), nullptr);
    // Counted on the scene itself, since current() names one dialog at most and would not show an
    // old one left behind.
    size_t dialogs = 0;
    for (engine::Node* child : scene->getChildren()) dialogs += dynamic_cast<FacebookDeviceDialog*>(child) != nullptr;
    EXPECT_EQ(dialogs, 1u);
}

TEST_F(FacebookDeviceDialogTest, WithoutAClientTokenNoDialogShows)
{
    GameSettings::shared().overrideForTests(setting::kFacebookClientToken, "");
    // SetUp installed the plug-in while a token was set, so it is taken out and installed anew
    // after the setting is emptied.
    engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, nullptr);
    installDesktopFacebook();
    facebook()->login("public_profile", [this](int code, const std::string&) { codes.push_back(code); });
    engine::drainMainThreadQueue();
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    EXPECT_EQ(FacebookDeviceDialog::current(), nullptr);
    EXPECT_TRUE(http->sentRequests().empty());
}

} // namespace
