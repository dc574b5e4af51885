// Online play on the desktop against a real norrik-server process on loopback, with its
// development Facebook: the device login's dialog, the game-server login with its ticket, a
// round's time from the exit to the ranking board, the friends tab, and the version dialog. The
// server is started for each test and stopped after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../net/loopback_server.h"
#include "../platformer/level_session_support.h"
#include "../support/server_process.h"
#include "app/desktop_platform_side.h"
#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "core/native_bridge.h"
#include "core/resource_map_editor.h"
#include "core/url_opener.h"
#include "core/utilities.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "engine/net/http_client.h"
#include "engine/plugins/facebook_plugin.h"
#include "engine/render/render_backend.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/text/label.h"
#include "menus/cell_rank_player.h"
#include "menus/list_rank_player.h"
#include "menus/ranking_board.h"
#include "menus/ranking_board_panel.h"
#include "net/my_char.h"
#include "services/facebook_device_dialog.h"
#include "services/facebook_login.h"
#include "ui/dialog_frame.h"
#include "ui/picture_button.h"

namespace {

using session_test::Level;

// The game gets this pair through its settings, and otherPlayerScores() sends the same pair by
// hand, joined by an escaped bar: 4242%7Cdev-client-token.
constexpr const char* kAppId = "4242";
constexpr const char* kClientToken = "dev-client-token";

// A code of 0 means that no answer came.
struct Answer {
    long code = 0;
    std::string body;
};

// Walks the tree depth first and takes the rows that are visible and hold data, so a hidden or
// unfilled row does not count as shown. Only the row's own visibility is tested, not that of its
// parents. The pointers are borrowed and hold only while the board keeps its rows.
void collect(engine::Node* node, std::vector<CellRankPlayer*>& rows)
{
    for (engine::Node* child : node->getChildren()) {
        if (auto* row = dynamic_cast<CellRankPlayer*>(child)) {
            if (row->isVisible() && row->getData()) rows.push_back(row);
        }
        collect(child, rows);
    }
}

// Runs the game's controller inside a level session test. The server is not started in SetUp():
// each test calls startServer() itself, so that it can pass its own server.ini.
class DesktopOnlineTest : public session_test::SessionTest {
protected:
    void SetUp() override
    {
        // Comes first, because the controller is added to the scene that the base class provides.
        SessionTest::SetUp();
        // Every test starts on a fresh engine, so each loads the atlas it draws from.
        ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
        // With the frame as large as the design size, a world position can be used directly as a
        // touch position, as the taps in these tests do.
        engine::Director::getInstance().setDesignResolutionSize(960, 640);
        engine::Director::getInstance().setFrameSize(960, 640);
        controller = GameController::create();
        scene_->addChild(controller);
        GameController::setInstance(controller.get());
        // Clears what an earlier test may have left in these process-wide places. The Facebook
        // plugin is installed later, by startServer().
        engine::HttpClient::install(nullptr);
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, nullptr);
    }
    void TearDown() override
    {
        // Logs out while the server is still running.
        controller->logOut();
        controller->getUINode()->removeAllChildren();
        if (FacebookDeviceDialog* dialog = FacebookDeviceDialog::current()) dialog->removeFromParent();
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, nullptr);
        server.stop();
        engine::HttpClient::install(nullptr);
        GameSettings::shared().reload();
        GameController::setInstance(nullptr);
        controller->removeFromParent();
        SessionTest::TearDown();
        // The last reference of the fixture goes only now, so the controller outlives its removal
        // from the scene and the base class's cleanup.
        controller.reset();
    }

    void startServer(const std::string& serverIni = "")
    {
        // Written before the start, so the server finds it when it comes up. With an empty text no
        // file is written.
        if (!serverIni.empty()) std::ofstream(server.dataDir() + "/server.ini") << serverIni;
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        GameSettings& settings = GameSettings::shared();
        // Has to follow the start, since the ports are asked from the running server.
        settings.overrideForTests(setting::kGameServerHost, "127.0.0.1");
        settings.overrideForTests(setting::kGameServerPort, std::to_string(server.port("game")));
        settings.overrideForTests(setting::kGameServerBaseUrl, server.httpBaseUrl());
        settings.overrideForTests(setting::kFacebookGraphBaseUrl, graph());
        settings.overrideForTests(setting::kFacebookAppId, kAppId);
        settings.overrideForTests(setting::kFacebookClientToken, kClientToken);
        // Installed after the settings, so that whatever the plugin reads from them is already
        // this server's.
        installDesktopFacebook();
    }
    std::string graph() const { return server.httpBaseUrl() + "/graph"; }

    // Steps the game until done holds, at most for the wall-clock seconds given. The game's clock
    // runs faster than the wall clock: a 5 s poll interval passes in a few milliseconds.
    template <class Done> bool pump(Done done, double seconds = 15)
    {
        // A steady clock, so a change of the system time cannot shorten or stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the first step, so one that already holds costs no frame.
        // A condition that is always false turns the call into running the game for the given
        // time, which several tests use.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Director::getInstance().step();
            // The short sleep gives the network thread and the server time to work between frames.
            usleep(500);
        }
        return true;
    }
    // A plain request of the test's own, as a browser or another player's phone would make it.
    Answer call(const std::string& url, const std::string& body = "", const std::vector<std::string>& headers = {})
    {
        Answer answer;
        bool answered = false;
        auto request = engine::makeRef<engine::HttpRequest>();
        request->setUrl(url);
        // A body makes the request a POST; without one the request keeps its default type.
        if (!body.empty()) {
            request->setRequestType(engine::HttpRequest::Type::POST);
            request->setRequestData(body.data(), body.size());
        }
        request->setHeaders(headers);
        // The callback writes into locals of this function, which is why the function steps the
        // game until the answer is in before it returns.
        request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
            answer.code = response->getResponseCode();
            answer.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            answered = true;
        });
        engine::HttpClient::getInstance().send(request.get());
        EXPECT_TRUE(pump([&] { return answered; })) << url;
        return answer;
    }

    // Waits for the code and not just for the dialog, which can be up before the server has
    // answered. The second look at current() keeps a failed wait from reading through a null
    // pointer; the result is then empty.
    std::string shownCode()
    {
        EXPECT_TRUE(pump([] { return FacebookDeviceDialog::current() && !FacebookDeviceDialog::current()->getCode().empty(); }));
        return FacebookDeviceDialog::current() ? FacebookDeviceDialog::current()->getCode() : std::string();
    }
    // What the player does on the confirm page from another screen.
    void confirmOnThePage(const std::string& code, const std::string& name)
    {
        const Answer page = call(graph() + "/device", "user_code=" + code + "&name=" + name);
        EXPECT_EQ(page.code, 200) << page.body;
    }
    // Empty when there is no dialog or it has no frame yet, so a text comparison fails instead of
    // crashing.
    static std::string dialogText()
    {
        FacebookDeviceDialog* dialog = FacebookDeviceDialog::current();
        return dialog && dialog->getFrame() ? dialog->getFrame()->getTextLabel()->getString() : std::string();
    }
    // Taps the middle of the first button through the event dispatcher, the way a finger would,
    // and then runs one frame. The caller has to make sure that the dialog is up, since current()
    // is not checked here.
    static void pressDialogButton()
    {
        PictureButton* button = FacebookDeviceDialog::current()->getFrame()->getButtons().at(0);
        const engine::Size size = button->getContentSize();
        const engine::Vec2 p = button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        auto* input = engine::Director::getInstance().getEventDispatcher();
        input->handleTouchesBegin({{0, p}});
        input->handleTouchesEnd({{0, p}});
        engine::Director::getInstance().step();
    }

    // The score-sync way in: Facebook's device login, then the game server's id, ticket and login.
    void logInWithFacebook(const std::string& name)
    {
        // 0 while the login runs, 1 after success and -1 after failure, so one wait covers both
        // ends and a failure is reported at once instead of after the full time.
        int outcome = 0;
        auto login = engine::makeRef<FBLogin>();
        controller->addChild(login);
        login->initWith();
        login->callbackSuccess = [&](FBLogin*) { outcome = 1; };
        login->callbackFail = [&](FBLogin*) { outcome = -1; };
        // shownCode() waits for the dialog that the login started above puts up; only then is
        // there a code to confirm.
        confirmOnThePage(shownCode(), name);
        // Allows twice the usual time, since both Facebook's login and the game server's have to
        // finish.
        ASSERT_TRUE(pump([&] { return outcome != 0; }, 30)) << "the login never ended";
        ASSERT_EQ(outcome, 1) << "the login failed";
        login->removeFromParent();
    }

    // Another player, on another device: logs in to the stand-in and the web API by hand and
    // posts a time for a round. Its Facebook id.
    std::string otherPlayerScores(const std::string& name, int round, int seconds)
    {
        const std::string app = std::string("access_token=") + kAppId + "%7C" + kClientToken;
        const Answer code = call(graph() + "/device/login", app + "&scope=public_profile");
        // Cuts a string value out of the JSON text. The 4 stands for the two quotes around the
        // key, the colon and the quote that opens the value: for "code" the value starts 8
        // characters after the match. The leading quote in the pattern keeps "code" from matching
        // inside "user_code". A missing key gives an empty string.
        const auto codeOf = [&](const std::string& key) {
            const size_t at = code.body.find("\"" + key + "\":\"");
            if (at == std::string::npos) return std::string();
            const size_t start = at + key.size() + 4;
            return code.body.substr(start, code.body.find('"', start) - start);
        };
        // Confirmed before the status is asked, so that a single status call already brings the
        // token and no polling is needed.
        confirmOnThePage(codeOf("user_code"), name);
        const Answer token = call(graph() + "/device/login_status", app + "&code=" + codeOf("code"));
        const size_t at = token.body.find("\"access_token\":\"");
        EXPECT_NE(at, std::string::npos) << token.body;
        // 16 is the length of "access_token":" with its quotes and colon, so the token runs from
        // there to the next quote. The id below is cut out the same way with 6.
        const std::string accessToken = token.body.substr(at + 16, token.body.find('"', at + 16) - at - 16);
        const Answer me = call(graph() + "/me?fields=id,name&access_token=" + accessToken);
        const size_t idAt = me.body.find("\"id\":\"");
        const std::string facebookId = me.body.substr(idAt + 6, me.body.find('"', idAt + 6) - idAt - 6);

        // Trades the Facebook token for the player's id and ticket, which come back as the fields
        // user and ticket.
        const Answer user = call(server.httpBaseUrl() + "/varn/get_user_by_fb.php?fb_id=" + facebookId,
                                 "fb_token=" + accessToken);
        auto fields = Utilities::explodeStringToMap(user.body, '&', '=');
        EXPECT_FALSE(fields["ticket"].empty()) << user.body;
        // The ticket goes along as a bearer header, which is what lets the score count for this
        // player. The name is put into the address as it is, so callers need one without spaces or
        // reserved characters.
        const Answer score = call(server.httpBaseUrl() + "/varn/create_score_drimo.php?player_id=" + fields["user"] +
                                      "&fb_id=" + facebookId + "&player_name=" + name + "&round=" +
                                      std::to_string(round) + "&time_create=0&time_play=" + std::to_string(seconds),
                                  "", {"Authorization: Bearer " + fields["ticket"]});
        EXPECT_EQ(score.code, 200) << score.body;
        return facebookId;
    }

    // Without an open panel the list is empty. The rows are collected anew at each call, because
    // earlier pointers may be stale once the board has changed.
    std::vector<CellRankPlayer*> boardRows() const
    {
        std::vector<CellRankPlayer*> rows;
        if (RankingBoardPanel* panel = RankingBoardPanel::current()) collect(panel, rows);
        return rows;
    }
    void savePicture(const std::string& name)
    {
        // Draws the current scene into a picture of the design size. No check depends on the
        // result.
        auto renderer = engine::createOffscreenRenderer(960, 640);
        renderer->setDesignSize(engine::Size(960, 640));
        engine::Director::getInstance().drawScene(*renderer);
        // Kept in the build folder (the tests' working directory) for a look.
        std::filesystem::create_directories("test-pictures");
        renderer->savePng("test-pictures/" + name);
    }

    // The development Facebook runs inside this server, so the login and the game share one
    // process and one base address.
    test_support::ServerProcess server{{{"--dev-facebook"}, {"http", "game"}}};
    engine::RefPtr<GameController> controller;
};

TEST_F(DesktopOnlineTest, TheDeviceLoginShowsTheStandInsCodeAndAConfirmationOpensTheSession)
{
    startServer();
    // Collects every call of the callback, so the comparison with a one-element list below also
    // proves that it came exactly once.
    std::vector<int> codes;
    engine::facebookPlugin()->login("public_profile,user_friends", [&](int code, const std::string&) { codes.push_back(code); });
    const std::string code = shownCode();
    ASSERT_FALSE(code.empty());
    // The dialog has to name the page where the player enters the code.
    EXPECT_NE(dialogText().find(graph() + "/device"), std::string::npos) << dialogText();
    savePicture("online_device_login.png");

    confirmOnThePage(code, "Ivy");
    ASSERT_TRUE(pump([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_OK});
    EXPECT_EQ(FacebookDeviceDialog::current(), nullptr);
    EXPECT_TRUE(engine::facebookPlugin()->isLoggedIn());
    EXPECT_FALSE(engine::facebookPlugin()->getUserID().empty());
}

TEST_F(DesktopOnlineTest, AnUnconfirmedCodeExpires)
{
    startServer();
    std::vector<int> codes;
    engine::facebookPlugin()->login("public_profile", [&](int code, const std::string&) { codes.push_back(code); });
    ASSERT_FALSE(shownCode().empty());
    // The game counts the code's minutes in frames, which run far ahead of the clock here; a busy
    // machine slows the frames down, so the wait is generous.
    ASSERT_TRUE(pump([&] { return !codes.empty(); }, 300)) << "the code outlived its expiry";
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    // Unlike after a confirmation or a cancel, the dialog stays up to tell the player why the
    // login ended.
    EXPECT_EQ(dialogText(), "The code has expired.\nLog in again for a new one.");
    EXPECT_FALSE(engine::facebookPlugin()->isLoggedIn());
}

TEST_F(DesktopOnlineTest, CancellingEndsTheLoginEvenIfTheCodeIsConfirmedLater)
{
    startServer();
    std::vector<int> codes;
    engine::facebookPlugin()->login("public_profile", [&](int code, const std::string&) { codes.push_back(code); });
    const std::string code = shownCode();
    // The code is read before the tap, because the dialog that shows it is gone afterwards.
    pressDialogButton();
    EXPECT_EQ(FacebookDeviceDialog::current(), nullptr);
    // Checked without a further wait: the tap itself has to report the end of the login.
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    confirmOnThePage(code, "Ivy");
    // Runs the game long enough for several poll intervals, so a poll that had survived the cancel
    // would see the confirmation and open the session.
    pump([] { return false; }, 0.3);
    EXPECT_FALSE(engine::facebookPlugin()->isLoggedIn());
}

TEST_F(DesktopOnlineTest, WithTheServerDownTheDialogSaysFacebookCannotBeReached)
{
    startServer();
    // Started first, so that the settings hold a real address, and then stopped, so that nothing
    // answers there. TearDown() stops it once more, which stop() has to bear.
    server.stop();
    std::vector<int> codes;
    engine::facebookPlugin()->login("public_profile", [&](int code, const std::string&) { codes.push_back(code); });
    ASSERT_TRUE(pump([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    EXPECT_EQ(dialogText(), "Facebook cannot be reached.\nCheck your connection and try again.");
}

TEST_F(DesktopOnlineTest, TheFacebookLoginEndsInAGameServerLoginWithItsTicket)
{
    startServer();
    logInWithFacebook("Ivy");
    MyChar* player = controller->getMyChar();
    EXPECT_TRUE(controller->isLogin());
    EXPECT_FALSE(player->getId().empty());
    // The id registered for the socket has to be the one that came with the Facebook login.
    EXPECT_EQ(controller->getUserRegister(), player->getId());
    EXPECT_EQ(player->getUsername(), "Ivy");
    EXPECT_EQ(player->getFb_Id(), engine::facebookPlugin()->getUserID());
    EXPECT_FALSE(player->getLoginTicket().empty());
    EXPECT_NE(controller->getDataUser(), nullptr) << "the player's data came from the server";
}

TEST_F(DesktopOnlineTest, ARoundsTimeFromTheExitIsOnTheBoardWithThePlayersRowLit)
{
    startServer();
    logInWithFacebook("Ivy");
    // A flat level with its start and its end on the floor, where the end leads to the level
    // "next" and carries round 1. That round is the one the time is filed under.
    save("exit", Level{{
                           "........................................",
                           "........................................",
                           "........................................",
                           "########################################",
                       },
                       {{"start", {2, 1}}, {"end", {10, 1}}},
                       {{}, {"next", 0, 0, R"({"round": "1"})"}}});
    save("next", Level{{"..........", "..........", "##########"}, {{"start", {2, 1}}}, {{}}});
    LevelSession* session = open("exit", 10, 3);
    session->setSessionMode(LevelSession::kModeOnline);
    // 60 frames a second for 75 seconds, which the board shows as 01:15.
    session->frameCounter = 60 * 75;
    // Taken before the exit is reached, so the record's banner can be told from any that are
    // already there.
    const size_t banners = controller->getNotificationNode()->getChildrenCount();
    ASSERT_TRUE(pump([&] { return !replaced_.empty(); }, 20)) << "the exit never moved on";
    // The banner may be on screen or still waiting its turn, so both are added up.
    EXPECT_GT(controller->getNotificationNode()->getChildrenCount() + controller->getPendingNotificationCount(),
              banners)
        << "a first time is a new record";

    // The trophy of round 1, as the round map sends it.
    NativeBridge bridge;
    // Stands in for the phone's side of the bridge: it receives the message below and opens the
    // panel.
    DesktopPlatformSide desktop(bridge);
    bridge.setPlatformSide(&desktop);
    BridgeParameters open = {{"round", "1"}};
    bridge.sendMessage("open_leaderboard", &open);
    ASSERT_NE(RankingBoardPanel::current(), nullptr);
    ASSERT_TRUE(pump([&] { return !boardRows().empty(); })) << "the board stayed empty";
    const std::vector<CellRankPlayer*> rows = boardRows();
    CellRankPlayer* own = nullptr;
    // The own row is found by the player's id, not by its place or name, since those do not
    // identify a player.
    for (CellRankPlayer* row : rows)
        if (row->getData()->playerId == controller->getMyChar()->getId()) own = row;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getNameLabel()->getString(), "Ivy");
    EXPECT_EQ(own->getRoundLabel()->getString(), "1");
    EXPECT_EQ(own->getTimePlayLabel()->getString(), "01:15");
    EXPECT_EQ(own->getBackground()->getColor(), (engine::Color3B{220, 220, 220})) << "the player's own row is lit";
    // Lets the panel run on for a moment before the picture is taken.
    pump([] { return false; }, 0.2);
    savePicture("online_ranking_board.png");
}

TEST_F(DesktopOnlineTest, TheFriendsTabListsTheStandInsFriendsWithTheirTimes)
{
    startServer();
    // Holly has to have her time in round 2 before the board for that round is opened.
    otherPlayerScores("Holly", 2, 99);
    logInWithFacebook("Ivy");
    RankingBoardPanel* panel = RankingBoardPanel::open(2);
    ASSERT_NE(panel, nullptr);
    panel->getBoard()->selectTab(RankingBoard::kTabFriend);
    // The list of friends comes first and the rows are made from it, so the two are waited for in
    // this order and a failure shows which one is missing.
    ASSERT_TRUE(pump([&] { return panel->getBoard()->getFriendCache().size() > 0; })) << "no friends came";
    ASSERT_TRUE(pump([&] { return !boardRows().empty(); }));
    bool holly = false;
    for (CellRankPlayer* row : boardRows()) holly |= row->getNameLabel()->getString() == "Holly";
    EXPECT_TRUE(holly);
}

TEST_F(DesktopOnlineTest, ANewerVersionOnTheServerPutsUpTheUpdateDialogOnReturn)
{
    // The release, the link and the ads switch are set before the start, as the version check
    // below reads them from the server.
    startServer("client_version=1.2\nclient_update_link=https://example.test/norrik\nclient_ads=true\n");
    logInWithFacebook("Ivy");
    // Coming back to the foreground starts the version check, just as on a real return to the
    // game.
    controller->applicationWillEnterForeground();
    // The dialog is built over a picture of the screen, which only a drawn frame gives.
    auto renderer = engine::createOffscreenRenderer(960, 640);
    renderer->setDesignSize(engine::Size(960, 640));
    // Each round of the wait draws a frame before looking, so the picture the dialog needs is
    // there however late the server's answer comes.
    ASSERT_TRUE(pump([&] {
        engine::Director::getInstance().drawScene(*renderer);
        for (engine::Node* child : controller->getUINode()->getChildren())
            if (auto* dialog = dynamic_cast<DialogFrame*>(child))
                return dialog->getTitleLabel()->getString() == "NEW VERSION RELEASED!";
        return false;
    })) << "no update dialog";
    EXPECT_TRUE(controller->isVersionChecking()) << "nothing goes on past the update dialog";

    std::vector<std::string> opened;
    // Records the links instead of opening a browser. The recorder refers to a local list, so it
    // is taken out again right after the tap.
    setUrlOpener([&](const std::string& link) { opened.push_back(link); });
    // Looked up again, because the wait above only returns whether the dialog is there.
    DialogFrame* dialog = nullptr;
    for (engine::Node* child : controller->getUINode()->getChildren())
        if (auto* found = dynamic_cast<DialogFrame*>(child)) dialog = found;
    ASSERT_NE(dialog, nullptr);
    PictureButton* update = dialog->getButtons().at(0);
    const engine::Size size = update->getContentSize();
    const engine::Vec2 p = update->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    // Begin and end at the same point with the same touch id make a tap.
    engine::Director::getInstance().getEventDispatcher()->handleTouchesBegin({{0, p}});
    engine::Director::getInstance().getEventDispatcher()->handleTouchesEnd({{0, p}});
    engine::Director::getInstance().step();
    setUrlOpener(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/norrik"}) << "the server's link, in the browser";
}

TEST_F(DesktopOnlineTest, ATimeFinishedLoggedOutReachesTheBoardThroughItsFacebookButton)
{
    startServer();
    NativeBridge bridge;
    DesktopPlatformSide desktop(bridge);
    bridge.setPlatformSide(&desktop);
    // Round 1 finished in 1:42 on the round map, nobody logged in yet.
    BridgeParameters score = {{"round", "1"}, {"time", "102"}};
    bridge.sendMessage("submit_score", &score);
    BridgeParameters open = {{"round", "1"}};
    bridge.sendMessage("open_leaderboard", &open);
    RankingBoardPanel* panel = RankingBoardPanel::current();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getLoginButton(), nullptr) << "a logged-out player is offered the login";
    // Gives the board time to receive its answer, so that no rows means no times and not merely no
    // answer yet.
    pump([] { return false; }, 0.3);
    EXPECT_TRUE(boardRows().empty()) << "nobody has a time yet";
    savePicture("online_board_logged_out.png");

    const engine::Size size = panel->getLoginButton()->getContentSize();
    const engine::Vec2 p =
        panel->getLoginButton()->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    // The tap on the login button starts the device login, whose code the next line waits for.
    engine::Director::getInstance().getEventDispatcher()->handleTouchesBegin({{0, p}});
    engine::Director::getInstance().getEventDispatcher()->handleTouchesEnd({{0, p}});
    confirmOnThePage(shownCode(), "Ivy");
    ASSERT_TRUE(pump([&] { return !boardRows().empty(); }, 30)) << "the waiting time never reached the board";
    EXPECT_EQ(panel->getLoginButton(), nullptr);
    // Ivy is the only player on this server, so the first row has to be hers.
    CellRankPlayer* row = boardRows().front();
    EXPECT_EQ(row->getNameLabel()->getString(), "Ivy");
    EXPECT_EQ(row->getTimePlayLabel()->getString(), "01:42");
    EXPECT_EQ(row->getBackground()->getColor(), (engine::Color3B{220, 220, 220}));
    // A time that was sent must leave the waiting list, or it would be sent again.
    EXPECT_TRUE(desktop.getServerScores().getWaiting().empty());
    // Each loading that was begun has also ended.
    EXPECT_EQ(controller->getCountLoading(), 0);
}

} // namespace
