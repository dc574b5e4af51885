// The controller's session with the game server: login, reconnects, data and file transfer, version
// check.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../net/loopback_server.h"
#include "../ui/ui_controller_support.h"
#include "app/server_score_sync.h"
#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "core/notification_manager.h"
#include "core/utilities.h"
#include "data/dictionary.h"
#include "engine/render/render_backend.h"
#include "net/boxed_int.h"
#include "net/game_socket.h"
#include "net/message.h"
#include "net/my_char.h"
#include "net/socket_client.h"
#include "services/ads_helper.h"
#include "ui/dialog_frame.h"
#include "ui/picture_button.h"

namespace {

using net_test::encodeFrame;
using net_test::Frame;

// Runs the controller's session against a loopback server and checks what goes over the line and
// what the game is told. SessionServer answers each frame by its command number, SessionListener
// records the notifications, and ServerSessionTest steps frames until the expected one has
// arrived. Two kinds of time are at work: the network needs real time, which stepUntil gives it,
// while time-outs and session ages follow clockMs and move when a test adds to it. Tests steer the
// server by changing its answers, replacing its handler, dropping the line or sending a frame of
// their own.
const std::string kBaseUrl = "http://server.test";

struct SessionListener : NotificationListener {
    std::vector<int32_t> logins;
    std::vector<int32_t> userInfo;
    std::vector<engine::RefPtr<DataRequestResult>> dataResponses;
    int pings = 0;
    int foregrounds = 0;
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override
    {
        // A cast of a null payload gives null, so notifications without a number pass through the
        // checks below.
        auto* boxed = dynamic_cast<BoxedInt*>(payload);
        if (kind == NOTIFY_LOGIN && boxed) logins.push_back(boxed->getValue());
        if (kind == NOTIFY_USER_INFO && boxed) userInfo.push_back(boxed->getValue());
        if (kind == NOTIFY_PING) ++pings;
        if (kind == NOTIFY_ENTER_FOREGROUND) ++foregrounds;
        // Picked out by the payload's type, not by the notification kind. The shared reference
        // keeps the result alive after the notification is over.
        if (auto* result = dynamic_cast<DataRequestResult*>(payload))
            dataResponses.push_back(engine::RefPtr<DataRequestResult>::share(result));
    }
    // Tells whether the state came at any time since the list was last cleared, so a test that
    // waits for a state a second time clears the list first.
    bool sawLogin(int32_t state) const { return std::find(logins.begin(), logins.end(), state) != logins.end(); }
};

base::Data payloadOf(const Frame& frame) { return base::Data(frame.payload.data(), int(frame.payload.size())); }

// The game server as far as these tests need it: it accepts logins with a chosen status,
// has no file for anybody, keeps saves, and answers tunnelled requests from a table.
class SessionServer {
public:
    SessionServer()
    {
        server.setHandler([this](const Frame& frame) { return answer(frame); });
    }
    void setLoginStatus(int16_t status) { loginStatus_ = status; }
    // Matches the whole url, so it suits requests without a query in it. Entries are appended and
    // the first match wins: a second answer for the same path would not replace the first.
    void setHttpAnswer(const std::string& path, const std::string& body)
    {
        std::lock_guard<std::mutex> guard(lock_);
        httpAnswers_.emplace_back(kBaseUrl + path, body);
    }
    // Answers a path with whatever query (the server's own time in it included); nullopt answers
    // it as a failure, and forgetting it leaves it unanswered.
    void setHttpAnswerForAnyQuery(const std::string& path, std::optional<std::string> body)
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The question mark belongs to the key, so a url without a query does not match. Assigning
        // replaces an earlier answer for the path.
        anyQueryAnswers_[kBaseUrl + path + "?"] = std::move(body);
    }
    void forgetHttpAnswerForAnyQuery(const std::string& path)
    {
        std::lock_guard<std::mutex> guard(lock_);
        anyQueryAnswers_.erase(kBaseUrl + path + "?");
    }

private:
    // An empty vector means that nothing is sent back. Other answers repeat the index of the
    // request, by which the controller finds the call they belong to.
    std::vector<unsigned char> answer(const Frame& frame)
    {
        base::Data in = payloadOf(frame);
        base::Data out;
        switch (frame.command) {
        case 13:
            // The status comes first, then the name as it was received.
            out.writeShort(loginStatus_);
            out.writeUTF(in.readUTF());
            break;
        case 21:
            out.writeBool(true);
            break;
        case 22:
            // A length of zero with nothing after it stands for a player who has no file yet.
            out.writeInt32(0);
            break;
        case 16: {
            const std::string url = in.readLargeData();
            // The tests change the tables while the server may be answering, so both sides take
            // the lock.
            std::lock_guard<std::mutex> guard(lock_);
            for (const auto& [known, body] : httpAnswers_) {
                if (known != url) continue;
                out.writeBool(true);
                out.writeLargeData(body.data(), int(body.size()));
                return encodeFrame(frame.index, 16, out);
            }
            for (const auto& [prefix, body] : anyQueryAnswers_) {
                // Searching backwards from position 0 can match only at the start, which makes
                // this a test for the prefix.
                if (url.rfind(prefix, 0) != 0) continue;
                // A failure is the flag alone; the body follows only after a true flag.
                out.writeBool(body.has_value());
                if (body) out.writeLargeData(body->data(), int(body->size()));
                return encodeFrame(frame.index, 16, out);
            }
            return {}; // unknown urls stay unanswered
        }
        default:
            return {};
        }
        return encodeFrame(frame.index, frame.command, out);
    }

    // 1 accepts the login. It is atomic because a test sets it while the handler may be reading
    // it.
    std::atomic<int16_t> loginStatus_{1};
    std::mutex lock_;
    std::vector<std::pair<std::string, std::string>> httpAnswers_;
    std::map<std::string, std::optional<std::string>> anyQueryAnswers_;

public:
    // Last, so that it stops (and no longer calls the handler) before the rest goes.
    net_test::LoopbackServer server;
};

class ServerSessionTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        // Set before the base fixture starts, so whatever that sets up already finds the loopback
        // address.
        GameSettings::shared().overrideForTests(setting::kGameServerHost, "127.0.0.1");
        GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(server.port()));
        GameSettings::shared().overrideForTests(setting::kGameServerBaseUrl, kBaseUrl);
        base::SocketAdapter::setHelloDelayMs(0);
        ControllerTest::SetUp();
        Utilities::setClock([this] { return clockMs; });
    }
    void TearDown() override
    {
        // Ends the session first, while the clock and the server it uses are still there, so no
        // reconnection is left to run during the rest of the teardown.
        controller->logOut();
        Utilities::setClock(nullptr);
        // The delay is static and outlives the fixture, so it is put back for the tests that
        // follow.
        base::SocketAdapter::setHelloDelayMs(1000);
        ControllerTest::TearDown();
    }
    // The condition is checked before each step, so one that already holds costs no frame, and
    // once more after the last. The sleep of 1 ms gives the network real time: 3000 frames wait at
    // least three seconds before giving up.
    static bool stepUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine::Director::getInstance().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void logInAndLoad(const std::string& name = "norrik")
    {
        controller->connectGameWithID(name);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's later
        // checks may fail too.
        ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_DATA_LOADED); }));
    }
    // Dialogs are built over a picture of the last drawn frame, so a frame is drawn first.
    void drawAndStep(int n)
    {
        // Created at the first draw, so tests without a dialog do without a renderer. It is then
        // kept for the later draws of the same test.
        if (!renderer) {
            renderer = engine::createOffscreenRenderer(960, 640);
            renderer->setDesignSize(engine::Size(960, 640));
        }
        for (int i = 0; i < n; ++i) {
            engine::Director::getInstance().drawScene(*renderer);
            steps(1);
        }
    }
    size_t dialogCount() const
    {
        // Looks at the direct children of the UI layer; a dialog nested deeper would not be
        // counted.
        size_t n = 0;
        for (auto* child : uiLayer()->getChildren()) n += dynamic_cast<DialogFrame*>(child) != nullptr;
        return n;
    }
    // Null when no dialog is up, which is why the tests assert the count before using the result.
    DialogFrame* dialog() const
    {
        for (auto* child : uiLayer()->getChildren())
            if (auto* d = dynamic_cast<DialogFrame*>(child)) return d;
        return nullptr;
    }

    std::unique_ptr<engine::RenderBackend> renderer;
    SessionServer game;
    // Refers into the member above and must stay declared below it. A handler set through it
    // replaces the one SessionServer installed, and with it the answer tables.
    net_test::LoopbackServer& server = game.server;
    SessionListener listener;
    // Starts half a second ahead of the time the server reports and stands still until a test adds
    // to it.
    int64_t clockMs = net_test::LoopbackServer::kServerTimeMs + 500;
};

TEST_F(ServerSessionTest, AFirstLoginConnectsWelcomesAndLoadsAnEmptyDataFileThenPings)
{
    game.setHttpAnswer("/varn/get_user_data.php", "coin=25&rank=3");
    logInAndLoad();
    EXPECT_EQ(listener.logins, (std::vector<int32_t>{LOGIN_CONNECTED, LOGIN_WELCOME, LOGIN_DATA_LOADED}));
    EXPECT_EQ(controller->getUserRegister(), "norrik");
    ASSERT_NE(controller->getDataUser(), nullptr);
    // An empty file gives an empty dictionary, not null. Null means that the data has not been
    // loaded, and the controller treats the two differently when it saves.
    EXPECT_EQ(controller->getDataUser()->getIntegerCount(), 0u);

    const auto loads = server.framesWithCommand(22);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(payloadOf(loads[0]).readUTF(), "varnuser/norrik");
    ASSERT_TRUE(server.waitFor([](const auto&) { return true; }) &&
                stepUntil([&] { return listener.pings > 0 && !listener.userInfo.empty(); }));
    EXPECT_EQ(controller->getMyChar()->coin.getValue(), 25);
    EXPECT_EQ(controller->getMyChar()->rank.getValue(), 3);
    EXPECT_EQ(listener.userInfo, std::vector<int32_t>{2});
    EXPECT_EQ(controller->getServerTime(), net_test::LoopbackServer::kServerTimeMs / 1000);
}

TEST_F(ServerSessionTest, TheLoginCarriesTheTicketRightAfterTheName)
{
    // Set before connecting, since the login frame is the first to carry it.
    controller->getMyChar()->setLoginTicket("t1cket-from-the-http-login");
    logInAndLoad();
    const auto logins = server.framesWithCommand(13);
    ASSERT_EQ(logins.size(), 1u);
    base::Data payload = payloadOf(logins[0]);
    EXPECT_EQ(payload.readUTF(), "norrik");
    EXPECT_EQ(payload.readUTF(), "t1cket-from-the-http-login");
    // The size counts what is still unread, so zero after two reads means that nothing follows the
    // ticket.
    EXPECT_EQ(payload.getSize(), 0);
}

TEST_F(ServerSessionTest, TheServerDroppingTheLineIsFollowedByAReconnectionThatKeepsTheData)
{
    logInAndLoad();
    controller->getDataUser()->setIntegerForKey("round", 4);
    // Cleared so that the order checked below holds the states of the drop and the reconnection
    // alone.
    listener.logins.clear();
    server.dropClient();
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_SOCKET_CLOSED); }));
    EXPECT_TRUE(controller->isScheduled("reConnectSocket"));
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_RECONNECTED); }));
    // A reconnection ends with LOGIN_RECONNECTED where a first login goes on to the welcome and
    // the data load.
    EXPECT_EQ(listener.logins, (std::vector<int32_t>{LOGIN_SOCKET_CLOSED, LOGIN_CONNECTED, LOGIN_RECONNECTED}));
    EXPECT_EQ(server.connections(), 2);
    // The data in memory may be newer than the file. Loading again would put the old file over it
    // and lose the round set above.
    for (const Frame& load : server.framesWithCommand(22)) EXPECT_EQ(load.connection, 1) << "no reload";
    ASSERT_NE(controller->getDataUser(), nullptr);
    EXPECT_EQ(controller->getDataUser()->getIntegerForKey("round", 0), 4);
}

TEST_F(ServerSessionTest, ALoadAnswerOnANewConnectionIsNeverTakenForTheUserData)
{
    // The first connection never answers the load of the user's file.
    server.setHandler([&](const Frame& frame) {
        if (frame.command != 13) return std::vector<unsigned char>();
        base::Data out;
        out.writeShort(1);
        out.writeUTF("norrik");
        return encodeFrame(frame.index, 13, out);
    });
    controller->connectGameWithID("norrik");
    ASSERT_TRUE(stepUntil([&] { return !server.framesWithCommand(22).empty(); }));
    const int32_t staleIndex = server.framesWithCommand(22)[0].index;
    // The server has the request by now; this waits until the controller also remembers its index,
    // so that clearSocket has something to forget.
    ASSERT_TRUE(stepUntil([&] { return controller->getLoadGameIndex() == staleIndex; }));
    controller->clearSocket();
    // -1 means that no load is awaited, so no answer can match.
    EXPECT_EQ(controller->getLoadGameIndex(), -1);

    controller->connectSocket(true);
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_RECONNECTED); }));
    base::Data file;
    file.writeInt32(3);
    file.writeBytes("abc", 3);
    // The old index on the new connection is the trap: matched by number alone, these bytes would
    // be taken for the player's file.
    ASSERT_TRUE(server.sendToClient(encodeFrame(staleIndex, 22, file)));
    // Something that must not happen cannot be waited for, so the answer gets frames, real time
    // and frames again to arrive in.
    steps(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    steps(20);
    EXPECT_FALSE(listener.sawLogin(LOGIN_DATA_LOADED));
    EXPECT_EQ(controller->getDataUser(), nullptr);
}

// The answer to a load of the player's file: its length, then the bytes of a dictionary.
std::vector<unsigned char> userDataAnswer(int32_t index, int round)
{
    base::Dictionary dictionary;
    dictionary.setIntegerForKey("round", round);
    base::Data file;
    dictionary.saveToData(&file);
    base::Data out;
    // The number must equal the count of bytes that follow; the tests with bad answers break this
    // rule or the bytes themselves.
    out.writeInt32(file.getLenght());
    out.writeBytes(file.getRaw(), file.getLenght());
    return encodeFrame(index, 22, out);
}

// Status 1, then the name from the request, for tests that replace the handler but still need the
// login to work.
std::vector<unsigned char> loginAccepted(const Frame& frame)
{
    base::Data out;
    out.writeShort(1);
    out.writeUTF(payloadOf(frame).readUTF());
    return encodeFrame(frame.index, 13, out);
}

TEST_F(ServerSessionTest, ADropDuringTheDataLoadIsFollowedByAReloadOnTheNewConnection)
{
    // Off at first, so the drop comes while the load is still open; read by the handler as the
    // test changes it, hence atomic.
    std::atomic<bool> answerLoads{false};
    server.setHandler([&](const Frame& frame) {
        if (frame.command == 13) return loginAccepted(frame);
        if (frame.command == 22 && answerLoads) return userDataAnswer(frame.index, 7);
        return std::vector<unsigned char>();
    });
    controller->connectGameWithID("norrik");
    ASSERT_TRUE(stepUntil([&] { return !server.framesWithCommand(22).empty(); }));
    answerLoads = true;
    server.dropClient();
    // Twice the usual number of frames, because the wait before the reconnection comes on top of
    // the login and the load.
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_DATA_LOADED); }, 6000));
    // The load that was answered has to come from the second connection, since the first one went
    // down with its request open.
    EXPECT_EQ(server.framesWithCommand(22).back().connection, 2);
    ASSERT_NE(controller->getDataUser(), nullptr);
    EXPECT_EQ(controller->getDataUser()->getIntegerForKey("round", 0), 7);
    EXPECT_FALSE(logged("Data not has!"));
}

// The player's data file on the game server is uploaded whenever it changes: a load that did not
// read (cut short, or bytes that are no dictionary) must leave no data to upload, and is tried
// again until it reads.
TEST_F(ServerSessionTest, AShortOrGarbledDataAnswerIsAFailedLoadThatIsTriedAgainAndNeverUploadedOver)
{
    // The first case announces 100 bytes and sends 3. In the second the length of 8 is right, but
    // the bytes do not read as a dictionary, so checking the length alone would let them through.
    const struct {
        const char* what;
        std::string bytes;
        int32_t length;
    } cases[] = {
        {"announces more than follows", "abc", 100},
        {"not a dictionary", "garbled!", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> loads{0};
        server.setHandler([&](const Frame& frame) {
            if (frame.command == 13) return loginAccepted(frame);
            if (frame.command != 22) return std::vector<unsigned char>();
            // The first load gets the bad answer and later ones get a good file, so the number of
            // loads also tells the number of retries.
            if (++loads > 1) return userDataAnswer(frame.index, 9);
            base::Data bad;
            bad.writeInt32(c.length);
            bad.writeBytes(c.bytes.data(), int(c.bytes.size()));
            return encodeFrame(frame.index, 22, bad);
        });
        controller->connectGameWithID("norrik");
        // The server has counted the request, and -1 says that the controller is no longer waiting
        // for its answer.
        ASSERT_TRUE(stepUntil([&] { return loads >= 1 && controller->getLoadGameIndex() == -1; }));
        EXPECT_EQ(controller->getDataUser(), nullptr) << "a load that did not read is no data";
        EXPECT_TRUE(controller->isScheduled(GameController::kReloadUserDataKey));
        // Saving between the failed load and the retry is the dangerous moment: an empty
        // dictionary uploaded here would replace the player's real file.
        controller->saveGameToServer();
        ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_DATA_LOADED); }, 6000));
        // One bad load and one good one; the retry stops once the data has been read.
        EXPECT_EQ(loads, 2);
        EXPECT_EQ(controller->getDataUser()->getIntegerForKey("round", 0), 9);
        EXPECT_TRUE(server.framesWithCommand(21).empty()) << "nothing was uploaded over the unread data";
        // Each case starts from a fresh login, with no data and no state left from the one before.
        controller->logOut();
        listener.logins.clear();
    }
}

// A server that accepts the login and drops the line at once gets ever longer waits; a session
// that stayed up half a minute after its data loaded starts them again from one second.
TEST_F(ServerSessionTest, ReconnectionsBackOffAndStartAgainOnlyAfterASessionStayedUp)
{
    logInAndLoad();
    // Each entry gives how long the session stayed up before the drop and the attempt expected
    // after it. 30 s starts at 1; 0 s and 1 s are too short and go on to 2 and 3; another 30 s
    // starts at 1 again.
    const struct {
        int64_t upForMs;
        const char* attempt;
    } drops[] = {{30000, "(attempt 1)"}, {0, "(attempt 2)"}, {1000, "(attempt 3)"}, {30000, "(attempt 1)"}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.attempt);
        // The age of the session follows the test's clock, so half a minute passes without
        // waiting.
        clockMs += drop.upForMs;
        // The first and the last drop expect the same text, so lines from earlier drops must not
        // be left to match.
        logLines.clear();
        listener.logins.clear();
        server.dropClient();
        ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_SOCKET_CLOSED); }));
        EXPECT_TRUE(loggedContaining(drop.attempt));
        // A higher limit than usual, since the waits grow from one attempt to the next.
        ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_RECONNECTED); }, 8000));
        EXPECT_TRUE(logged("Reconnect success")) << "the player's name stays out of the log";
        // Its first ping answer is where a reconnected session is of use.
        ASSERT_TRUE(stepUntil([&] { return loggedContaining("Ping "); }));
    }
}

struct ImpossibleTime {
    const char* name;
    int64_t value;
};

class ServerTimeTest : public ServerSessionTest, public ::testing::WithParamInterface<ImpossibleTime> {};

TEST_P(ServerTimeTest, AnImpossibleServerTimeIsIgnored)
{
    logInAndLoad();
    ASSERT_TRUE(stepUntil([&] { return listener.pings > 0; }));
    // Taken after a genuine ping answer, so there is a good value that a bad one could overwrite.
    const int64_t known = controller->getTimeServer();
    const int pings = listener.pings;
    controller->receivePing(GetParam().value);
    steps(3);
    EXPECT_EQ(controller->getTimeServer(), known);
    // A refused answer is not announced either: listeners would otherwise act on a time that was
    // never taken over.
    EXPECT_EQ(listener.pings, pings);
    EXPECT_TRUE(logged("Ping answer with an impossible server time ignored"));

    // The same values can also come from a saved file, so loading has to refuse them too. The two
    // times fall back to -1, as with an empty dictionary.
    base::Dictionary saved;
    saved.setLongLongForKey("t_c", GetParam().value);
    saved.setLongLongForKey("t_s", GetParam().value);
    saved.setLongLongForKey("t_tp", GetParam().value);
    controller->loadGame(&saved);
    EXPECT_EQ(controller->getTimeCurrent(), -1);
    EXPECT_EQ(controller->getTimeServer(), -1);
    // Checked for its sign only, because 12345 is impossible as a server time but quite possible
    // as a played time.
    EXPECT_GE(controller->getTimePlayed(), 0);
    steps(3); // the clock's bookkeeping runs over what was loaded
}

// The two extremes are the values with which a plain subtraction from the current time or an
// addition to it can overflow. The other two are ordinary numbers that lie far too early.
INSTANTIATE_TEST_SUITE_P(Pings, ServerTimeTest,
                         ::testing::Values(ImpossibleTime{"Lowest", INT64_MIN}, ImpossibleTime{"Highest", INT64_MAX},
                                           ImpossibleTime{"BeforeTheGame", 12345}, ImpossibleTime{"Negative", -5}),
                         [](const ::testing::TestParamInfo<ImpossibleTime>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ServerSessionTest, ARefusedLoginShowsWhyAndDoesNotReconnect)
{
    // Any status but 1 would do to leave the login unaccepted; 3 is the one whose reason is
    // checked in the log below.
    game.setLoginStatus(3);
    controller->connectGameWithID("norrik");
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_SOCKET_CLOSED); }));
    EXPECT_TRUE(logged("Resgiser User: other_has_register"));
    EXPECT_EQ(controller->getSocket(), nullptr);
    // A lost line reports the same closed state but schedules a reconnection. After a refusal that
    // would repeat the same login without end.
    EXPECT_FALSE(controller->isScheduled("reConnectSocket"));
    EXPECT_FALSE(controller->isLogin());
}

TEST_F(ServerSessionTest, AFailedConnectionWithNobodyLoggedInSchedulesNothing)
{
    // Replaces the port from SetUp with one where nobody listens; the controller takes it up when
    // it connects.
    GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(net_test::closedLoopbackPort()));
    controller->connectSocket(false);
    ASSERT_TRUE(stepUntil([&] { return controller->getSocket() == nullptr; }));
    EXPECT_TRUE(logged("Connect Fail"));
    EXPECT_FALSE(controller->isScheduled("reConnectSocket"));
    // The closed state is reported although the connection never came up, so a listener waiting
    // for an outcome still gets one.
    EXPECT_EQ(listener.logins, std::vector<int32_t>{LOGIN_SOCKET_CLOSED});
}

TEST_F(ServerSessionTest, LoggedOnElsewhereShowsOneDialogAndWaitsForItsButton)
{
    logInAndLoad();
    // Handed straight to the controller, without going over the line, and twice, because a
    // repeated message must not stack a second dialog on the first.
    auto elsewhere = engine::makeRef<base::Message>(15);
    controller->receiveMessage(controller->getSocket(), elsewhere.get());
    controller->receiveMessage(controller->getSocket(), elsewhere.get());
    drawAndStep(3);
    EXPECT_EQ(dialogCount(), 1u);
    EXPECT_TRUE(listener.sawLogin(LOGIN_LOGGED_OUT));
    EXPECT_EQ(controller->getSocket(), nullptr);
    EXPECT_EQ(controller->getUserRegister(), "norrik") << "kept for the dialog's button";
    // Five seconds of frames, well beyond the one second after which a first reconnection would be
    // tried.
    steps(300);
    EXPECT_EQ(server.connections(), 1) << "no automatic reconnection while the dialog is up";

    // CLOSE, then RECONNECT.
    ASSERT_EQ(dialog()->getButtons().size(), 2u);
    // Cleared so that the wait below can be met only by what the button starts.
    listener.logins.clear();
    dialog()->getButtons()[1]->processClick();
    EXPECT_FALSE(controller->isReconnectShown());
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_RECONNECTED); }));
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(ServerSessionTest, LoggedOnElsewhereCanBeClosedToPlayOffline)
{
    logInAndLoad();
    auto elsewhere = engine::makeRef<base::Message>(15);
    controller->receiveMessage(controller->getSocket(), elsewhere.get());
    drawAndStep(3);
    ASSERT_EQ(dialogCount(), 1u);
    // The back key does the same as the CLOSE button.
    input().handleKeyPressed(engine::KeyCode::KEY_ESCAPE);
    input().handleKeyReleased(engine::KeyCode::KEY_ESCAPE);
    drawAndStep(2);
    EXPECT_EQ(dialogCount(), 0u);
    EXPECT_FALSE(controller->isReconnectShown());
    // Long enough for a reconnection to show up if closing the dialog had started or left one.
    steps(300);
    EXPECT_EQ(server.connections(), 1) << "closing it does not log in again";
}

TEST_F(ServerSessionTest, TheDataFileIsUploadedOnlyWhenItChanged)
{
    logInAndLoad();
    // Three calls make two uploads: the repeat without a change sends nothing, and the new round
    // makes the data different again.
    controller->saveGameToServer();
    controller->saveGameToServer();
    controller->getDataUser()->setIntegerForKey("round", 5);
    controller->saveGameToServer();
    ASSERT_TRUE(server.waitFor([](const auto& frames) {
        int saves = 0;
        for (const auto& f : frames) saves += f.command == 21;
        return saves >= 2;
    }));
    // A few more frames, so that an upload too many would be sent before the count is taken.
    steps(5);
    const auto saves = server.framesWithCommand(21);
    ASSERT_EQ(saves.size(), 2u);
    base::Data second = payloadOf(saves[1]);
    EXPECT_EQ(second.readUTF(), "varnuser/norrik");
    const int32_t length = second.readInt32();
    // The payload is the path, the length and then the file, so the file begins at the read
    // position left by the first two reads.
    base::Data file(second.getRaw() + second.getReadPosition(), length);
    base::Dictionary uploaded;
    uploaded.loadFromData(&file);
    EXPECT_EQ(uploaded.getIntegerForKey("round", 0), 5);
}

TEST_F(ServerSessionTest, ATunnelledRequestTheServerDropsFailsAfterTheDirectTimeOut)
{
    logInAndLoad();
    // The clock is about to jump by 15 s. A ping still open at that moment could bring the line
    // down, and the request would fail for the wrong reason.
    ASSERT_TRUE(stepUntil([&] { return !controller->getSocket()->isWaitingForPing(); }));
    auto caller = engine::Node::create();
    uiLayer()->addChild(caller);
    std::vector<bool> results;
    // The count is compared with its value before the request, so other loading going on at that
    // time does not disturb the check.
    const int32_t loadingBefore = controller->getCountLoading();
    controller->httpRequest(
        caller.get(), [&](HttpResult* r) { results.push_back(r->success); }, kBaseUrl + "/varn/never_answered.php", "",
        "q=1", true, true);
    // The request must have reached the server before the clock moves, so that it is the missing
    // answer that is timed.
    ASSERT_TRUE(server.waitFor([](const auto& frames) {
        return std::any_of(frames.begin(), frames.end(), [](const Frame& f) { return f.command == 16; });
    }));
    EXPECT_EQ(controller->getCountLoading(), loadingBefore + 1) << "the busy indicator is up";

    EXPECT_EQ(HttpRequestManager::tunnelTimeoutMs(), 15000) << "the same deadline as a direct request";
    // 14,999 ms leave the request open and one more ends it at 15,000, which pins the limit to the
    // millisecond.
    clockMs += HttpRequestManager::tunnelTimeoutMs() - 1;
    steps(2);
    EXPECT_TRUE(results.empty()) << "not before the time-out";
    clockMs += 1;
    steps(2);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(controller->getCountLoading(), loadingBefore);
    EXPECT_NE(controller->getSocket(), nullptr) << "failed by its own time-out, not by the line";
    // The ping answers of those seconds may have tunnelled a request of their own; this one is
    // done and never answered twice.
    clockMs += HttpRequestManager::tunnelTimeoutMs();
    steps(2);
    EXPECT_EQ(results, std::vector<bool>{false});
}

// A finished time waits in waiting_scores.json until the server has acknowledged it: whatever the
// server does with it — never answering, failing, answering garbage, or the line being down when
// the round ends — it is still there, and goes when the session is back.
TEST_F(ServerSessionTest, AScoreWaitsUntilTheServerAcknowledgesIt)
{
    const std::string path = "/varn/create_score_drimo.php";
    ServerScoreSync sync;
    controller->getMyChar()->setId("P-17");
    logInAndLoad();
    ASSERT_TRUE(stepUntil([&] { return !controller->getSocket()->isWaitingForPing(); }));
    // The waiting counts build on each other, so the order of the cases matters. Three submissions
    // without an acknowledgement leave 1, 2 and 3 waiting; the fourth is acknowledged along with
    // the older ones and leaves 0.
    const struct {
        const char* what;
        std::optional<std::string> answer; // nullopt: a failed request
        bool answered; // false: never answered
        size_t waitingAfter;
    } cases[] = {
        // Each new time sends the ones still waiting along with it.
        {"never answered", std::nullopt, false, 1},
        {"answer 500", std::nullopt, true, 2},
        {"garbled", std::string("<html>Bad Gateway</html>"), true, 3},
        {"acknowledged as not better", std::string("0"), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.answered) game.setHttpAnswerForAnyQuery(path, c.answer);
        else game.forgetHttpAnswerForAnyQuery(path);
        // Counted before submitting, so the wait below sees a new request and not one from an
        // earlier case.
        const size_t sent = server.framesWithCommand(16).size();
        // The same values each time, yet every submission is kept as an entry of its own; equal
        // times are not merged.
        sync.submit(4, 95);
        ASSERT_TRUE(stepUntil([&] { return server.framesWithCommand(16).size() > sent; }));
        // Without an answer the score stays marked as sending until the time-out, so the clock has
        // to pass it.
        if (!c.answered) clockMs += HttpRequestManager::tunnelTimeoutMs();
        ASSERT_TRUE(stepUntil([&] {
            const auto& waiting = sync.getWaiting();
            // No entry in sending means that each request has been settled one way or the other,
            // and the count can be read.
            return std::none_of(waiting.begin(), waiting.end(), [](const auto& score) { return score.sending; });
        }));
        EXPECT_EQ(sync.getWaiting().size(), c.waitingAfter);
        // A new object knows nothing but what it reads from the file, so this checks that the list
        // was stored and not just held in memory.
        EXPECT_EQ(ServerScoreSync().getWaiting().size(), c.waitingAfter) << "as kept in the file";
    }
    EXPECT_TRUE(ServerScoreSync().getWaiting().empty());
}

TEST_F(ServerSessionTest, AScoreFinishedWhileTheLineIsDownGoesWhenItIsBack)
{
    ServerScoreSync sync;
    controller->getMyChar()->setId("P-17");
    logInAndLoad();
    game.setHttpAnswerForAnyQuery("/varn/create_score_drimo.php", std::string("1"));
    // The answer is already in place, so the line is the one thing that keeps the score back.
    server.dropClient();
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_SOCKET_CLOSED); }));
    ASSERT_TRUE(controller->isLogin()) << "still logged in while it reconnects";
    sync.submit(6, 120);
    steps(2);
    EXPECT_EQ(sync.getWaiting().size(), 1u) << "not fired into a line that is down";
    ASSERT_TRUE(stepUntil([&] { return listener.sawLogin(LOGIN_RECONNECTED); }, 6000));
    // Nothing submits again here: the return of the session alone has to send the waiting score.
    ASSERT_TRUE(stepUntil([&] { return sync.getWaiting().empty(); }));
    EXPECT_TRUE(ServerScoreSync().getWaiting().empty());
}

TEST_F(ServerSessionTest, ATunnelledRequestIsAnsweredAndAPendingOneFailsWhenTheLineGoes)
{
    // The query of this request travels as a field of its own, not in the url, so the exact match
    // finds it.
    game.setHttpAnswer("/varn/answered.php", "ok=1");
    auto caller = engine::Node::create();
    uiLayer()->addChild(caller);
    std::vector<std::string> answered;
    std::vector<bool> pendingResults;
    controller->httpRequest(
        caller.get(), [&](HttpResult* r) { answered.push_back(r->success ? r->responseBody : "failed"); },
        kBaseUrl + "/varn/answered.php", "", "q=1", true, true);
    EXPECT_EQ(controller->getCountLoading(), 1);
    ASSERT_TRUE(stepUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered, std::vector<std::string>{"ok=1"});
    EXPECT_EQ(controller->getCountLoading(), 0);
    const auto tunnelled = server.framesWithCommand(16);
    ASSERT_EQ(tunnelled.size(), 1u);
    base::Data request = payloadOf(tunnelled[0]);
    // The url and the query are two separate fields, in this order.
    EXPECT_EQ(request.readLargeData(), kBaseUrl + "/varn/answered.php");
    EXPECT_EQ(request.readLargeData(), "q=1");

    controller->httpRequest(
        caller.get(), [&](HttpResult* r) { pendingResults.push_back(r->success); },
        kBaseUrl + "/varn/never_answered.php", "", "", true, false);
    ASSERT_TRUE(server.waitFor([](const auto& frames) {
        int n = 0;
        for (const auto& f : frames) n += f.command == 16;
        return n == 2;
    }));
    // The clock has not moved since the request, so its failure can come only from the lost line
    // and not from a time-out.
    server.dropClient();
    ASSERT_TRUE(stepUntil([&] { return !pendingResults.empty(); }));
    // Further frames, to catch a callback that would be called a second time.
    steps(3);
    EXPECT_EQ(pendingResults, std::vector<bool>{false});
}

TEST_F(ServerSessionTest, AFileLoadAnswerReachesOnlyALiveCaller)
{
    auto alive = engine::Node::create();
    auto gone = engine::Node::create();
    uiLayer()->addChild(alive);
    uiLayer()->addChild(gone);
    std::vector<std::string> calls;
    // Each callback keeps its own copy of the name but writes to the shared list; a load without
    // data would be recorded as none.
    auto record = [&](const std::string& who) {
        return [&calls, who](const std::string& path, base::Data* data) {
            calls.push_back(who + ":" + path + ":" + (data ? std::to_string(data->getLenght()) : "none"));
        };
    };
    // Answers every load with three bytes, so both requests get an answer and only the state of
    // the caller makes the difference.
    server.setHandler([](const Frame& frame) {
        base::Data out;
        if (frame.command != 22) return std::vector<unsigned char>();
        out.writeInt32(3);
        out.writeBytes("abc", 3);
        return encodeFrame(frame.index, 22, out);
    });
    controller->getFileToServer("mapdrimo/norrik.Map1", record("gone"), gone.get());
    controller->getFileToServer("mapdrimo/norrik.Map2", record("alive"), alive.get());
    // Leaving the parent gives up one reference and the reset the test's own, so the node can be
    // destroyed while its request is still open.
    gone->removeFromParent();
    gone.reset(); // the caller's screen is gone for good
    ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }));
    steps(5);
    EXPECT_EQ(calls, std::vector<std::string>{"alive:mapdrimo/norrik.Map2:3"});
    // The request hangs a child on its caller to notice when that goes away; the child must not
    // pile up with each load.
    EXPECT_EQ(alive->getChildrenCount(), 0u) << "the tracker leaves with the answer";
}

TEST_F(ServerSessionTest, ADataResponseNeverClaimsMoreBytesThanArrived)
{
    logInAndLoad();
    base::Data payload;
    payload.writeUTF("server");
    payload.writeInt32(kDataResponseSubmitScore);
    payload.writeInt32(1000); // announces far more than follows
    payload.writeBytes("xyz", 3);
    // Sent by the server unasked: index 77 belongs to no request of the controller.
    ASSERT_TRUE(server.sendToClient(encodeFrame(77, 17, payload)));
    ASSERT_TRUE(stepUntil([&] { return !listener.dataResponses.empty(); }));
    const auto& result = listener.dataResponses[0];
    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->from, "server");
    // The payload names just the sender; the receiver is filled in with the logged-in player.
    EXPECT_EQ(result->to, "norrik");
    EXPECT_EQ(result->kind, kDataResponseSubmitScore);
    ASSERT_NE(result->getData(), nullptr);
    // Three bytes arrived, so the length is 3 and not the announced 1000. Trusting the number
    // would let a reader run past the end of the buffer.
    EXPECT_EQ(result->getData()->getLenght(), 3);
}

// With the server out of reach, a logged-in player coming back to the game is told so, and can
// close the notice (its button or the back key) and go on playing offline.
TEST_F(ServerSessionTest, TheConnectionErrorCanBeClosedAndTheOfflineGameGoesOn)
{
    GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(net_test::closedLoopbackPort()));
    controller->setUserRegister("norrik");
    controller->applicationWillEnterForeground();
    // The loading count falls to zero when the attempt to connect has ended, here by failing.
    ASSERT_TRUE(stepUntil([&] { return controller->getCountLoading() == 0; }));
    drawAndStep(3);
    ASSERT_EQ(dialogCount(), 1u);
    // The game is not told that it is back while the notice is up; closing it sends the
    // notification and ends the version check.
    EXPECT_EQ(listener.foregrounds, 0);
    input().handleKeyPressed(engine::KeyCode::KEY_ESCAPE);
    input().handleKeyReleased(engine::KeyCode::KEY_ESCAPE);
    drawAndStep(2);
    EXPECT_EQ(dialogCount(), 0u);
    EXPECT_EQ(listener.foregrounds, 1) << "the game goes on";
    EXPECT_FALSE(controller->isVersionChecking());
    controller->setUserRegister("");
}

struct VersionCase {
    const char* name;
    const char* answer;
    // Whether ads are on after the answer; an answer that does not mention them leaves them off.
    bool adsAfter;
    bool updateDialog;
};

class VersionCheckTest : public ServerSessionTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheckTest, ANewerVersionBlocksWithTheUpdateDialogOtherwiseTheGameGoesOn)
{
    game.setHttpAnswer("/varn/version_android.php", GetParam().answer);
    controller->setUserRegister("norrik");
    controller->applicationWillEnterForeground();
    ASSERT_TRUE(controller->isVersionChecking());
    ASSERT_TRUE(stepUntil([&] { return controller->getCountLoading() == 0; }));
    drawAndStep(3);
    EXPECT_EQ(controller->getAdsHelper()->isEnableAds(), GetParam().adsAfter);
    EXPECT_EQ(dialogCount(), GetParam().updateDialog ? 1u : 0u);
    // Dialog and notification exclude each other: a player who has to update is held at the
    // dialog, and the others go on.
    EXPECT_EQ(listener.foregrounds, GetParam().updateDialog ? 0 : 1);
    // With the update dialog up, the check counts as still running.
    EXPECT_EQ(controller->isVersionChecking(), GetParam().updateDialog);
}

// A player who never logged in to the game server plays on at once and is still told of a newer
// version; a server out of reach says nothing to them.
TEST_P(VersionCheckTest, APlayerNotLoggedInIsToldOfANewerVersionWithoutWaitingForIt)
{
    game.setHttpAnswer("/varn/version_android.php", GetParam().answer);
    controller->applicationWillEnterForeground();
    EXPECT_EQ(listener.foregrounds, 1) << "the game goes on at once";
    // This player sees no loading indicator, so the end of the check is read from the number of
    // open requests instead.
    ASSERT_TRUE(stepUntil([&] { return HttpRequestManager::shareHttpRequestManager()->getPendingSocketCount() == 0; }));
    drawAndStep(3);
    EXPECT_EQ(dialogCount(), GetParam().updateDialog ? 1u : 0u);
    // Still one: the notification went out at the start, and the answer must not send it again.
    EXPECT_EQ(listener.foregrounds, 1);
}

// The cases lie around version 1.0. 1.0.1 is newer because of its extra part, 0.9.9 is older
// although its later digits are higher, and 1.x cannot be read as a version and is treated as not
// newer, so a garbled answer does not lock the player out.
INSTANTIATE_TEST_SUITE_P(Answers, VersionCheckTest,
                         ::testing::Values(VersionCase{"same", "vesion_client=1.0&ads=false", false, false},
                                           VersionCase{"newer", "vesion_client=1.2&link=https://x.test/a&ads=true",
                                                       true, true},
                                           VersionCase{"patch", "vesion_client=1.0.1", false, true},
                                           VersionCase{"older", "vesion_client=0.9.9", false, false},
                                           VersionCase{"garbled", "vesion_client=1.x", false, false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
