// The account login panel: field checks, logging in and registering, and the busy indicator.
#include "menus/account_login_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "account_test_support.h"
#include "engine/io/user_default.h"
#include "engine/sprites/layer_color.h"
#include "engine/testing/facebook_plugin_fake.h"
#include "engine/text/label.h"
#include "menus/account_progress_store.h"
#include "menus/round_map.h"
#include "menus/start_screen.h"
#include "ui/picture_button.h"
#include "ui/text_box_ex.h"

namespace {

using account_client_support::Fields;
using account_client_support::kGameId;

// The fixture holds its own reference to the panel next to the one the scene has. A test can
// therefore still ask a closed panel about its state, and its destructor runs only once both
// references are gone.
class AccountLoginTest : public account_support::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The user defaults live for the whole run: every test starts without a remembered account.
        auto& defaults = engine::UserDefault::getInstance();
        // The panel fills its boxes from these two keys when it opens, so values left by an
        // earlier test would show up as typed text. The flush brings the file on disk into line as
        // well, which one test reads directly.
        defaults.deleteValueForKey(AccountLoginScreen::kNameKey);
        defaults.deleteValueForKey(AccountLoginScreen::kPassKey);
        defaults.flush();
    }
    void TearDown() override
    {
        // The panel goes before the base fixture is torn down, because its destructor gives back
        // its busy count and clears the handlers on the account SDK, and both must still exist
        // then.
        panel.reset();
        AccountTest::TearDown();
    }

    // Puts a new panel on the UI layer and returns it unowned; the reference in the fixture keeps
    // it alive. A second call replaces that reference but does not take an earlier panel out of
    // the scene, so the caller removes that one first.
    AccountLoginScreen* openPanel()
    {
        panel = engine::makeRef<AccountLoginScreen>();
        EXPECT_TRUE(panel->initWith());
        const engine::Size visible = engine::Director::getInstance().getVisibleSize();
        // Half of the space left over goes on either side: a panel 400 wide on a screen 1000 wide
        // starts at x = 300.
        panel->setPosition((visible.width - panel->getContentSize().width) * 0.5f,
                           (visible.height - panel->getContentSize().height) * 0.5f);
        // The callback only counts and leaves the panel where it is, so a test can look at its
        // state after a success. The start screen's own flow, where the panel goes away, has a
        // test further down.
        panel->callbackSuccess = [this](AccountLoginScreen*) { ++successes; };
        uiLayer()->addChild(panel);
        steps(1);
        return panel.get();
    }
    // Sends a real tap through the input path, aimed at the middle of the node in its own
    // coordinates and then converted, so it works for nodes nested at any depth. Whatever lies on
    // top, such as the busy indicator, can take the tap first.
    static void tapOn(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        tap(node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        steps(1);
    }
    // The buttons are told apart by their order alone: the login face has submit first and the
    // switch second, the register face has the switch first and submit second. Reordering them in
    // the panel breaks these four helpers.
    PictureButton* loginButton() const { return panel->getLoginFrame()->getButtons().at(0); }
    PictureButton* toRegisterButton() const { return panel->getLoginFrame()->getButtons().at(1); }
    PictureButton* toLoginButton() const { return panel->getRegisterFrame()->getButtons().at(0); }
    PictureButton* registerButton() const { return panel->getRegisterFrame()->getButtons().at(1); }
    // Sets the text directly, without opening a keyboard, so no box is left in editing mode. The
    // Tab test goes through the keyboard instead.
    void typeLogin(const std::string& name, const std::string& password) const
    {
        panel->getLoginFrame()->getNameBox()->setText(name);
        panel->getLoginFrame()->getPasswordBox()->setText(password);
    }
    void typeRegistration(const std::string& name, const std::string& password, const std::string& email,
                          const std::string& referral) const
    {
        AccountRegisterDialog* frame = panel->getRegisterFrame();
        frame->getNameBox()->setText(name);
        frame->getPasswordBox()->setText(password);
        frame->getEmailBox()->setText(email);
        frame->getReferralBox()->setText(referral);
    }
    // Compares the parent rather than testing the pointer alone, since a closed panel lives on
    // through the fixture's reference.
    bool panelIsUp() const { return panel && panel->getParent() == uiLayer(); }

    engine::RefPtr<AccountLoginScreen> panel;
    int successes = 0;
};

TEST_F(AccountLoginTest, AFieldMustHoldThreeToTwentyBytes)
{
    // A null notice marks a value that is accepted, and the loop then expects no log output at
    // all.
    const struct {
        std::string value;
        bool accepted;
        const char* notice;
    } cases[] = {
        {"", false, "Fill in Login name"},
        {"a", false, "Login name length from 3 to 20 characters."},
        {"ab", false, "Login name length from 3 to 20 characters."},
        {"abc", true, nullptr},
        {std::string(20, 'x'), true, nullptr},
        {std::string(21, 'x'), false, "Login name length from 3 to 20 characters."},
        // Ten letters of two bytes each fill the twenty bytes; eleven are too many.
        {[] { std::string s; for (int i = 0; i < 10; ++i) s += "\xC3\xA9"; return s; }(), true, nullptr},
        {[] { std::string s; for (int i = 0; i < 11; ++i) s += "\xC3\xA9"; return s; }(), false,
         "Login name length from 3 to 20 characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The log gathers lines over the whole test, so a notice from the previous case would
        // satisfy this one if it were not cleared.
        logLines.clear();
        EXPECT_EQ(checkAccountField(c.value, "Login name"), c.accepted);
        if (c.notice) EXPECT_TRUE(logged(c.notice)) << c.notice;
        else EXPECT_TRUE(logLines.empty());
    }
}

// One panel serves every case, which also shows that a refused form leaves the panel ready for the
// next try. The name is checked before the password: with both empty, the notice is about the
// name.
TEST_F(AccountLoginTest, InvalidFieldsSendNothingAndRaiseNothing)
{
    const struct {
        bool registration;
        const char* name;
        const char* password;
        const char* notice;
    } cases[] = {
        {false, "ab", "secret", "Login name length from 3 to 20 characters."},
        {false, "elf", "", "Fill in Password"},
        {false, "", "", "Fill in Login name"},
        {true, "elf", "pw", "Password length from 3 to 20 characters."},
        {true, "", "secret", "Fill in Login name"},
    };
    openPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.registration ? "register " : "login ") + c.name + "/" + c.password);
        logLines.clear();
        if (c.registration) {
            panel->showRegisterFace(true);
            typeRegistration(c.name, c.password, "", "");
            tapOn(registerButton());
        } else {
            panel->showRegisterFace(false);
            typeLogin(c.name, c.password);
            tapOn(loginButton());
        }
        EXPECT_TRUE(logged(c.notice)) << c.notice;
        // The count of requests runs over the whole loop, so zero here means that no case so far
        // has sent anything.
        EXPECT_EQ(sentCount(), 0u);
        EXPECT_EQ(controller->getCountLoading(), 0);
    }
}

// Follows the busy count through a login: taken when the request goes out, kept after the success,
// and given back when the panel is destroyed.
TEST_F(AccountLoginTest, ALoginSucceedsWithTheBusyIndicatorUpUntilThePanelGoes)
{
    openPanel();
    typeLogin("Norrik", "Snow-Ball");
    tapOn(loginButton());
    ASSERT_EQ(sentCount(), 1u);
    EXPECT_EQ(actionOf(0), "account/login-password");
    // Name and password both go out in lower case, whatever was typed: "Snow-Ball" is sent as
    // "snow-ball". The boxes keep the typed spelling.
    EXPECT_EQ(fieldsOfRequest(0), (Fields{{"username", "norrik"}, {"password", "snow-ball"}, {"game_id", kGameId}}));
    EXPECT_EQ(controller->getCountLoading(), 1);
    tapOn(loginButton());
    EXPECT_EQ(sentCount(), 1u) << "the busy indicator takes the taps";
    // Calling the method directly goes round the indicator that swallowed the tap, so a second
    // request does go out. The count must stay at 1, or a single release at the end would leave
    // the indicator up.
    panel->requestLogin("norrik", "snow-ball");
    ASSERT_EQ(sentCount(), 2u);
    EXPECT_EQ(controller->getCountLoading(), 1) << "the panel holds one count at most";

    answer(0, R"({"success":true,"session":"S-NORRIK"})");
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(sdk()->hasSession());
    // Success does not release the indicator; it stays until the panel goes, so no tap reaches the
    // form in between.
    EXPECT_EQ(controller->getCountLoading(), 1);

    // Leaving the scene is not enough, as the fixture still holds a reference. The reset drops the
    // last one and runs the destructor, whose log line is checked next.
    panel->removeFromParent();
    panel.reset();
    EXPECT_TRUE(logged("~AccountLoginScreen"));
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_FALSE(sdk()->onLogin);
    EXPECT_FALSE(sdk()->onRegister);
    // Request 1 was still open when the panel went. Its answer finds the handlers cleared, so the
    // counter stays at 1.
    answer(1, R"({"success":true,"session":"LATE"})");
    EXPECT_EQ(successes, 1) << "a late answer reaches nobody";
}

TEST_F(AccountLoginTest, ARefusedLoginShowsTheServiceMessageAndThePanelStaysFilled)
{
    // Each case supplies its own way to fail the request. The four cover a refusal with a message,
    // a transport error, a body that is not JSON, and an error status with an empty body.
    const struct {
        const char* what;
        std::function<void(engine::HttpClientFake*, size_t)> refuse;
        const char* notice;
    } cases[] = {
        {"wrong password",
         [](engine::HttpClientFake* h, size_t i) {
             h->respond(i, 200, R"({"success":false,"message":"Invalid username or password","error_code":"INVALID_USN_PWD"})");
         },
         "Invalid username or password"},
        {"no connection", [](engine::HttpClientFake* h, size_t i) { h->respondFail(i, "Couldn't connect"); },
         "Couldn't connect"},
        {"garbled answer", [](engine::HttpClientFake* h, size_t i) { h->respond(i, 200, "<html>Bad Gateway"); },
         "The account service gave no usable answer. Check your connection and try again."},
        {"answer 500", [](engine::HttpClientFake* h, size_t i) { h->respond(i, 500, ""); }, "HTTP status 500"},
    };
    // The account that worked last time stays remembered through every failed try.
    engine::UserDefault::getInstance().setStringForKey(AccountLoginScreen::kNameKey, "norrik");
    // The remembered password differs from the "snowball" typed below, so overwriting it on a
    // failed try would show.
    credentials->secrets[AccountLoginScreen::kPassKey] = "the-good-one";
    openPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        typeLogin("norrik", "snowball");
        tapOn(loginButton());
        ASSERT_EQ(controller->getCountLoading(), 1);
        // All cases share one panel, so the request indexes keep rising and the newest one is at
        // the count minus one. That a new request went out at all shows the previous failure let
        // the indicator go.
        c.refuse(http, sentCount() - 1);
        EXPECT_TRUE(logged(c.notice)) << "notice \"" << c.notice << "\"";
        EXPECT_EQ(controller->getCountLoading(), 0);
        EXPECT_TRUE(panelIsUp());
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(panel->getLoginFrame()->getNameBox()->getText(), "norrik");
        EXPECT_EQ(panel->getLoginFrame()->getPasswordBox()->getText(), "snowball");
        EXPECT_FALSE(sdk()->hasSession());
        EXPECT_EQ(credentials->secrets[AccountLoginScreen::kPassKey], "the-good-one");
    }
}

// Tab goes on to the next box of the face shown, and from the last back to the first, so a
// password typed after Tab never lands in the name box.
TEST_F(AccountLoginTest, TabMovesTheKeyboardToTheNextBox)
{
    // Both boxes are emptied first, since what is typed is compared with the whole text of each
    // box afterwards.
    openPanel();
    auto* name = panel->getLoginFrame()->getNameBox();
    auto* password = panel->getLoginFrame()->getPasswordBox();
    name->setText("");
    password->setText("");
    name->openKeyboard();
    // The text goes to whichever box is being edited. "holly" before the Tab and "secret" after it
    // must therefore end up in different boxes.
    input().handleTextInput("holly");
    input().handleKeyPressed(engine::KeyCode::KEY_TAB);
    input().handleKeyReleased(engine::KeyCode::KEY_TAB);
    EXPECT_TRUE(password->isEditing());
    EXPECT_FALSE(name->isEditing());
    input().handleTextInput("secret");
    EXPECT_EQ(name->getText(), "holly");
    EXPECT_EQ(password->getText(), "secret");
    input().handleKeyPressed(engine::KeyCode::KEY_TAB);
    EXPECT_TRUE(name->isEditing()) << "from the last box back to the first";
    // The last Tab reopened the name box, so its editing is ended here before the panel is torn
    // down.
    name->closeKeyboard();
}

// Goes from the register form to the request, then to what is remembered, and finally to a second
// panel that fills itself from it.
TEST_F(AccountLoginTest, ARegistrationSendsItsBoxesAndBecomesTheRememberedAccount)
{
    openPanel();
    EXPECT_TRUE(panel->getLoginFrame()->isVisible());
    EXPECT_FALSE(panel->getRegisterFrame()->isVisible());
    tapOn(toRegisterButton());
    EXPECT_FALSE(panel->getLoginFrame()->isVisible());
    EXPECT_TRUE(panel->getRegisterFrame()->isVisible());

    // The empty email must be missing from the request altogether, not sent as an empty field. The
    // ampersand in the password has to arrive as part of that one field.
    typeRegistration("NewElf", "Pine&Cone", "", "FRIEND7");
    tapOn(registerButton());
    ASSERT_EQ(sentCount(), 1u);
    EXPECT_EQ(actionOf(0), "account/register");
    // The gender has no box on the form; the value "other" is filled in by the code.
    EXPECT_EQ(fieldsOfRequest(0), (Fields{{"username", "newelf"},
                                          {"password", "pine&cone"},
                                          {"game_id", kGameId},
                                          {"gender", "other"},
                                          {"referral_code", "FRIEND7"}}));
    // The registration also fills the login face, with the spelling as typed and not the lower
    // case of the request.
    EXPECT_EQ(panel->getLoginFrame()->getNameBox()->getText(), "NewElf");
    EXPECT_EQ(panel->getLoginFrame()->getPasswordBox()->getText(), "Pine&Cone");
    // Uses count because the index operator would create the very entry whose absence is being
    // checked.
    EXPECT_EQ(credentials->secrets.count(AccountLoginScreen::kPassKey), 0u) << "not before the service took it";
    answer(0, R"({"success":true,"session":"S-NEW"})");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey(AccountLoginScreen::kNameKey), "NewElf");
    EXPECT_EQ(credentials->secrets[AccountLoginScreen::kPassKey], "Pine&Cone");
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey(AccountLoginScreen::kPassKey), "")
        << "never in the plain defaults";

    // The old panel leaves the scene before openPanel replaces the reference to it. The new one
    // has nothing typed into it, so its texts can only come from the remembered account.
    panel->removeFromParent();
    openPanel();
    EXPECT_EQ(panel->getLoginFrame()->getNameBox()->getText(), "NewElf");
    EXPECT_EQ(panel->getLoginFrame()->getPasswordBox()->getText(), "Pine&Cone");
    tapOn(toRegisterButton());
    tapOn(toLoginButton());
    EXPECT_TRUE(panel->getLoginFrame()->isVisible());
    EXPECT_FALSE(panel->getRegisterFrame()->isVisible());
}

// An identity left pending by an abandoned Facebook try must not be tied to the account that logs
// in next by name and password.
TEST_F(AccountLoginTest, APlainLoginOrRegistrationConnectsNoLeftoverFacebookIdentity)
{
    openPanel();
    for (bool registration : {false, true}) {
        SCOPED_TRACE(registration ? "registration" : "login");
        // Plants such a leftover before each request. It must be dropped when the request is made,
        // not when the answer comes, so it is checked before answering.
        sdk()->pendingOAuth = std::make_shared<account::OAuthDataObject>(account::SocialPlatforms::FACEBOOK, "FB");
        const size_t index = sentCount();
        // The requests are made by direct calls because the indicator stays up after the first
        // success and would take a tap on the second button.
        if (registration) panel->requestRegister("elf", "secret", "", "");
        else panel->requestLogin("elf", "secret");
        EXPECT_EQ(sdk()->pendingOAuth, nullptr);
        answer(index, R"({"success":true,"session":"S"})");
        EXPECT_EQ(sentCount(), index + 1) << "no connect request follows";
    }
    EXPECT_EQ(successes, 2);
}

TEST_F(AccountLoginTest, APasswordLeftInThePlainDefaultsMovesIntoTheCredentialStore)
{
    auto& defaults = engine::UserDefault::getInstance();
    defaults.setStringForKey(AccountLoginScreen::kNameKey, "oldelf");
    defaults.setStringForKey(AccountLoginScreen::kPassKey, "old-secret");
    // Writes the password to disk before the panel opens, so the search of the file at the end
    // shows that it was really taken out there and not just in memory.
    defaults.flush();
    openPanel();
    EXPECT_EQ(panel->getLoginFrame()->getNameBox()->getText(), "oldelf");
    EXPECT_EQ(panel->getLoginFrame()->getPasswordBox()->getText(), "old-secret");
    EXPECT_EQ(credentials->secrets[AccountLoginScreen::kPassKey], "old-secret");
    // The fallback "gone" comes back only if the key is missing; an entry left behind with an
    // empty text would give "" instead.
    EXPECT_EQ(defaults.getStringForKey(AccountLoginScreen::kPassKey, "gone"), "gone");
    std::ifstream file(defaults.getFilePath());
    std::stringstream onDisk;
    onDisk << file.rdbuf();
    EXPECT_EQ(onDisk.str().find("old-secret"), std::string::npos);
}

// What counts is where the touch goes down. Ending on the panel does not save it, and sliding off
// the panel does not close it.
TEST_F(AccountLoginTest, ATapThatBeginsOutsideThePanelClosesItWhereverItEnds)
{
    const struct {
        const char* what;
        // Negative values lie to the left of the panel or below it: {-30, 20} is 30 units left of
        // its edge.
        engine::Vec2 begin; // in the panel's own coordinates
        engine::Vec2 end;
        bool closes;
    } cases[] = {
        {"outside to outside", {-30, 20}, {-30, 20}, true},
        {"outside onto the panel", {20, -15}, {100, 100}, true},
        {"on the panel", {40, 150}, {40, 150}, false},
        {"from the panel out", {40, 150}, {-50, -50}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new panel, since some cases close theirs.
        openPanel();
        down(0, panel->convertToWorldSpace(c.begin));
        up(0, panel->convertToWorldSpace(c.end));
        steps(2);
        EXPECT_EQ(!panelIsUp(), c.closes);
        // Clears away the panels that rightly stayed open, so the next touch meets only its own
        // panel.
        uiLayer()->removeAllChildren();
    }
}

// Escape, the pad's B (heard as the back key) and the phone's back key.
class AccountLoginBackTest : public AccountLoginTest, public ::testing::WithParamInterface<engine::KeyCode> {
protected:
    // Sends the key the test was instantiated with, press and release both, then runs two frames
    // so the panel has time to leave the scene.
    void pressBack()
    {
        input().handleKeyPressed(GetParam());
        input().handleKeyReleased(GetParam());
        steps(2);
    }
};

TEST_P(AccountLoginBackTest, ClosesThePanelOnEitherFaceWithoutSendingAForm)
{
    for (bool registerFace : {false, true}) {
        SCOPED_TRACE(registerFace ? "register face" : "login face");
        openPanel();
        // Both fields would pass the checks, so a back key that pressed the login button would
        // send a request and be noticed.
        typeLogin("Holly", "Mistletoe");
        panel->showRegisterFace(registerFace);
        pressBack();
        EXPECT_FALSE(panelIsUp());
        EXPECT_EQ(sentCount(), 0u) << "back is no LOGIN or REGISTER";
        EXPECT_EQ(controller->getCountLoading(), 0);
        uiLayer()->removeAllChildren();
    }
}

TEST_P(AccountLoginBackTest, WhileALoginIsUnderWayLetsTheBusyIndicatorGo)
{
    openPanel();
    typeLogin("Holly", "Mistletoe");
    tapOn(loginButton());
    ASSERT_EQ(controller->getCountLoading(), 1);
    pressBack();
    EXPECT_FALSE(panelIsUp());
    // Back takes the panel out of the scene, but the count is tied to the object, which the
    // fixture still holds. Dropping that reference is what brings the count to zero.
    panel.reset();
    EXPECT_EQ(controller->getCountLoading(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, AccountLoginBackTest,
                         ::testing::Values(engine::KeyCode::KEY_ESCAPE, engine::KeyCode::KEY_BACK),
                         [](const ::testing::TestParamInfo<engine::KeyCode>& caseInfo) {
                             // The returned text becomes the end of the test's name, where
                             // GoogleTest allows only letters, digits and underscores.
                             return std::string(caseInfo.param == engine::KeyCode::KEY_ESCAPE ? "Escape" : "Back");
                         });

// Here the start screen makes the login panel itself, so the fixture's own panel stays null and
// the screens are found by type among the children of the UI layer.
TEST_F(AccountLoginTest, TheStartScreenLogsInAndTheRoundMapKeepsTheAccountsProgress)
{
    auto start = StartScreen::create();
    uiLayer()->addChild(start);
    // Turns the delay into frames at 60 a second, plus 15 more for the button to be there: a delay
    // of 2 would give 135 steps.
    steps(int(StartScreen::kSettingsDelay * 60) + 15);
    ASSERT_NE(start->getAccountButton(), nullptr);
    EXPECT_EQ(start->getAccountButton()->getParent(), start->getSettingsButton());
    sdk()->session = std::string("OLD");
    tapOn(start->getAccountButton());
    EXPECT_FALSE(sdk()->hasSession()) << "opening the login ends the old session";
    AccountLoginScreen* login = nullptr;
    for (engine::Node* child : uiLayer()->getChildren())
        if (auto* l = dynamic_cast<AccountLoginScreen*>(child)) login = l;
    ASSERT_NE(login, nullptr);
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    // Twice the left margin plus the width equals the screen width only when both margins are the
    // same. With x = 300 and a width of 400 that makes 1000.
    EXPECT_FLOAT_EQ(login->getPositionX() * 2 + login->getContentSize().width, visible.width);
    EXPECT_FLOAT_EQ(login->getPositionY() * 2 + login->getContentSize().height, visible.height);
    bool backdrop = false;
    // The backdrop is a child of the panel, drawn behind its other content by the order -1. Its
    // corner must still land on the corner of the screen although the panel itself is set in from
    // there.
    for (engine::Node* child : login->getChildren())
        if (auto* layer = dynamic_cast<engine::LayerColor*>(child))
            backdrop = layer->getLocalZOrder() == -1 && layer->convertToWorldSpace({0, 0}) == engine::Vec2(0, 0);
    EXPECT_TRUE(backdrop) << "a dark backdrop covers the whole screen";

    base::Dictionary saved;
    saved.setIntegerForKey("ver", 3);
    saved.setIntegerForKey("unlock", 4);
    saved.setLongForKey("round_4", 1500);
    // Request 0 is the login, request 1 the fetch that the map makes, and request 2 the save
    // further down.
    login->requestLogin("norrik", "snowball");
    answer(0, R"({"success":true,"session":"S-ACCOUNT"})");
    steps(1);
    for (engine::Node* child : uiLayer()->getChildren()) EXPECT_EQ(dynamic_cast<AccountLoginScreen*>(child), nullptr);
    RoundMap* map = nullptr;
    for (engine::Node* child : uiLayer()->getChildren())
        if (auto* m = dynamic_cast<RoundMap*>(child)) map = m;
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(sentCount(), 2u);
    EXPECT_EQ(actionOf(1), "game/get-progress");
    EXPECT_EQ(fieldOf(1, "session"), "S-ACCOUNT");
    EXPECT_EQ(map->getProgress(), nullptr) << "the map waits for the account's progress";
    // The login's count went with its panel, so the one that is left belongs to the progress
    // fetch.
    EXPECT_EQ(controller->getCountLoading(), 1);
    // The raw strings close and reopen around the encoded progress, which lands between the quotes
    // of "data" as it stands.
    answer(1, R"({"success":true,"data":")" + AccountProgressStore::encodeProgress(saved) + R"(","meta":"ver1"})");
    EXPECT_EQ(controller->getCountLoading(), 0);
    ASSERT_NE(map->getProgress(), nullptr);
    EXPECT_EQ(map->getProgress()->getUnlockedRound(), 4);
    EXPECT_EQ(map->getProgress()->getBestTime(4), 1500);

    map->saveData();
    ASSERT_EQ(sentCount(), 3u);
    EXPECT_EQ(actionOf(2), "game/save-progress");
    EXPECT_FALSE(std::filesystem::exists(dir_ / LocalProgressStore::kFileName)) << "the local file is left alone";

    // The map for the account is removed before offline play starts. The request count must then
    // stay at 3, since offline play asks the service for nothing.
    map->removeFromParent();
    start->clickOffline();
    EXPECT_FALSE(sdk()->hasSession()) << "GO is offline play";
    EXPECT_EQ(sentCount(), 3u);
}

TEST_F(AccountLoginTest, ThePanelPicture)
{
    openPanel();
    typeLogin("norrik", "snowball");
    const engine::RgbaImage frame = drawFrame();
    savePicture("account_login_panel.png");
    // The frame's background shows where the panel stands; the screen's corner stays dark.
    const auto pixelAt = [&frame](engine::Vec2 p) {
        // The image has its top row first while y grows upwards, so the row is flipped; each pixel
        // takes four bytes. In a 1280 by 720 frame the point (2, 2) is in row 717, at byte (717 *
        // 1280 + 2) * 4 = 3671048. The point must lie inside the frame, as nothing checks it.
        const size_t i = (size_t(frame.height - 1 - int(p.y)) * size_t(frame.width) + size_t(p.x)) * 4;
        // Adds red, green and blue as a rough brightness from 0 to 765 and leaves alpha out.
        return frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2];
    };
    const engine::Vec2 inside = panel->convertToWorldSpace(
        engine::Vec2(panel->getContentSize().width * 0.5f, panel->getContentSize().height * 0.35f));
    EXPECT_GT(pixelAt(inside), pixelAt(engine::Vec2(2, 2)));

    // The register face is only drawn and saved; no pixel of it is compared.
    panel->showRegisterFace(true);
    steps(1);
    drawFrame();
    savePicture("account_register_panel.png");
}

// --- the Facebook half ---------------------------------------------------------------------------

class AccountFacebookTest : public AccountLoginTest {
protected:
    void SetUp() override
    {
        AccountLoginTest::SetUp();
        auto fake = std::make_unique<engine::FacebookPluginFake>();
        // The plain pointer is taken before the move, which leaves the unique_ptr empty. From then
        // on the plug-in manager owns the fake.
        facebook = fake.get();
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, std::move(fake));
    }
    void TearDown() override
    {
        // These dialogs hang on the scene itself, so clearing the panel would not remove them. The
        // search starts afresh after each removal, because removing a child changes the list being
        // walked.
        for (AccountRegisterDialog* dialog = registerDialog(); dialog; dialog = registerDialog())
            dialog->removeFromParent();
        AccountLoginTest::TearDown();
        facebook = nullptr;
    }
    // The "Register via Facebook" dialog in the running scene, if any.
    AccountRegisterDialog* registerDialog() const
    {
        // Looks at direct children only. The panel's own register face has the same type but sits
        // deeper in the tree, so it is not mistaken for this dialog.
        for (engine::Node* child : scene->getChildren())
            if (auto* dialog = dynamic_cast<AccountRegisterDialog*>(child)) return dialog;
        return nullptr;
    }
    // Presses the Facebook button and lets the plug-in open its session.
    void loginWithFacebook()
    {
        // A failed ASSERT in here ends this helper but not the test that called it.
        tapOn(panel->getFacebookButton());
        ASSERT_TRUE(facebook->answerLogin(engine::FacebookPlugin::RESULT_OK, "ok"));
    }

    engine::FacebookPluginFake* facebook = nullptr;
};

TEST_F(AccountFacebookTest, TheButtonLogsInToTheServiceWithTheFacebookToken)
{
    openPanel();
    PictureButton* button = panel->getFacebookButton();
    ASSERT_NE(button, nullptr);
    // Eighty units below the bottom edge, so the button is outside the area where a touch keeps
    // the panel open and needs an exception of its own.
    EXPECT_EQ(button->getPosition(), engine::Vec2(panel->getContentSize().width * 0.5f, -80));
    tapOn(button);
    EXPECT_TRUE(panelIsUp()) << "the button sits outside the panel, but a tap on it is no tap outside";
    EXPECT_EQ(facebook->loginPermissions, std::vector<std::string>{"public_profile,user_friends"});
    // The indicator comes up as soon as the plug-in is asked, before anything has gone to the
    // account service.
    EXPECT_EQ(controller->getCountLoading(), 1);
    EXPECT_EQ(sentCount(), 0u);

    ASSERT_TRUE(facebook->answerLogin(engine::FacebookPlugin::RESULT_OK, "ok"));
    ASSERT_EQ(sentCount(), 1u);
    EXPECT_EQ(actionOf(0), "account/login-oauth");
    EXPECT_EQ(fieldsOfRequest(0), (Fields{{"service", "facebook"}, {"token", facebook->accessToken}, {"game_id", kGameId}}));
    EXPECT_TRUE(panel->isFacebookHandled());
    answer(0, R"({"success":true,"session":"S-FB"})");
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(logged(facebook->accessToken)) << "the token is never logged";
}

TEST_F(AccountFacebookTest, TwoPluginAnswersForOnePressMakeOneServiceLogin)
{
    openPanel();
    tapOn(panel->getFacebookButton());
    // The indicator would take a second tap, so the method is called directly to leave two logins
    // open at the plug-in. The first answer marks the login as handled, and the second must then
    // send nothing.
    panel->loginWithFacebook();
    ASSERT_TRUE(facebook->answerLogin(engine::FacebookPlugin::RESULT_OK, "ok"));
    ASSERT_TRUE(facebook->answerLogin(engine::FacebookPlugin::RESULT_OK, "ok"));
    EXPECT_EQ(sentCount(), 1u);
    EXPECT_EQ(controller->getCountLoading(), 1);
}

TEST_F(AccountFacebookTest, AFailedFacebookLoginSaysSoAndLogsOut)
{
    openPanel();
    tapOn(panel->getFacebookButton());
    ASSERT_TRUE(facebook->answerLogin(engine::FacebookPlugin::RESULT_FAILED, "cancelled"));
    EXPECT_TRUE(logged("Can't login Facebook!"));
    // A failed login also ends whatever session the plug-in may hold, so the next press starts
    // anew.
    EXPECT_EQ(facebook->logouts, 1);
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_EQ(sentCount(), 0u);
    EXPECT_TRUE(panelIsUp());
}

TEST_F(AccountFacebookTest, AServiceRefusalLeavesThePanelUsableForAnotherTry)
{
    openPanel();
    loginWithFacebook();
    http->respond(0, 200, R"({"success":false,"message":"Game is closed","error_code":"INVALID_GAME_ID"})");
    EXPECT_TRUE(logged("Game is closed"));
    EXPECT_EQ(controller->getCountLoading(), 0);
    // The mark has to be cleared after a refusal; if it stayed set, the plug-in's next answer
    // would be ignored as a duplicate.
    EXPECT_FALSE(panel->isFacebookHandled());
    loginWithFacebook();
    EXPECT_EQ(sentCount(), 2u) << "the second attempt reaches the service";
    EXPECT_EQ(controller->getCountLoading(), 1);
}

TEST_F(AccountFacebookTest, BackOnTheRegisterViaFacebookDialogGivesUpTheWholeLogin)
{
    openPanel();
    loginWithFacebook();
    // This error code, unlike other refusals, leads to the registration dialog instead of a plain
    // notice.
    answer(0, R"({"success":false,"message":"No account","error_code":"NON_EXISTING_OAUTH"})");
    AccountRegisterDialog* dialog = registerDialog();
    ASSERT_NE(dialog, nullptr);
    // Valid entries, so a back key that pressed REGISTER would send a second request.
    dialog->getNameBox()->setText("Ivy");
    dialog->getPasswordBox()->setText("Holly-Berry");
    input().handleKeyPressed(engine::KeyCode::KEY_ESCAPE);
    input().handleKeyReleased(engine::KeyCode::KEY_ESCAPE);
    steps(2);
    EXPECT_EQ(sentCount(), 1u) << "its only button, REGISTER, is not pressed";
    EXPECT_EQ(registerDialog(), nullptr);
    EXPECT_FALSE(panelIsUp());
    EXPECT_EQ(successes, 0);
}

// Runs through the whole chain: Facebook login, unknown identity, registration, connecting the
// identity. Success is reported once, after the last step.
TEST_F(AccountFacebookTest, AnUnknownIdentityRegistersThroughItsOwnDialogAndIsTiedToTheNewAccount)
{
    openPanel();
    loginWithFacebook();
    answer(0, R"({"success":false,"message":"No account","error_code":"NON_EXISTING_OAUTH"})");
    // The panel is hidden, not removed, since it carries the login on. Its busy count is given
    // back meanwhile so the dialog can take taps.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(controller->getCountLoading(), 0);
    AccountRegisterDialog* dialog = registerDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog, panel->getFacebookRegisterDialog());
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "Register via Facebook");
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    EXPECT_EQ(dialog->getPosition(), engine::Vec2(visible.width * 0.5f, visible.height * 0.5f));
    ASSERT_NE(dialog->getNameBox(), nullptr);
    ASSERT_EQ(dialog->getButtons().size(), 1u) << "no way out but registering";

    dialog->getNameBox()->setText("Ivy");
    dialog->getPasswordBox()->setText("x");
    tapOn(dialog->getButtons().at(0));
    EXPECT_EQ(sentCount(), 1u) << "the field check stops a one-byte password";
    dialog->getPasswordBox()->setText("Holly-Berry");
    dialog->getEmailBox()->setText("ivy@example.test");
    tapOn(dialog->getButtons().at(0));
    ASSERT_EQ(sentCount(), 2u);
    EXPECT_EQ(actionOf(1), "account/register");
    EXPECT_EQ(fieldOf(1, "email"), "ivy@example.test");
    // The new account's session alone is not the end: the identity kept from the Facebook login is
    // now connected with the same token.
    answer(1, R"({"success":true,"session":"S-IVY"})");
    ASSERT_EQ(sentCount(), 3u);
    EXPECT_EQ(actionOf(2), "account/connect-oauth");
    EXPECT_EQ(fieldOf(2, "token"), facebook->accessToken);

    answer(2, R"({"success":false,"message":"Already tied","error_code":"OAUTH_ALREADY_CONNECTED"})");
    EXPECT_TRUE(logged("Already tied"));
    EXPECT_EQ(registerDialog(), dialog) << "the dialog stays for another try";
    // Another tap goes through both steps again, so answers 3 and 4 repeat the parts of answers 1
    // and 2.
    tapOn(dialog->getButtons().at(0));
    answer(3, R"({"success":true,"session":"S-IVY"})");
    answer(4, R"({"success":true})");
    EXPECT_EQ(registerDialog(), nullptr);
    EXPECT_EQ(successes, 1);
}

TEST_F(AccountFacebookTest, AnAnswerAfterThePanelClosedGoesNowhere)
{
    openPanel();
    tapOn(panel->getFacebookButton());
    // The plug-in still has a login open and will answer a panel that is out of the scene but
    // alive. Such a panel must send nothing, and its count lasts until the object goes.
    panel->removeFromParent();
    EXPECT_EQ(controller->getCountLoading(), 1) << "the panel object is still held";
    ASSERT_TRUE(facebook->answerLogin(engine::FacebookPlugin::RESULT_OK, "ok"));
    EXPECT_EQ(sentCount(), 0u);
    panel.reset();
    EXPECT_EQ(controller->getCountLoading(), 0);
}

} // namespace
