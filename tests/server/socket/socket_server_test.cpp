// The socket game server as a game client meets it: raw frames over loopback against the
// server running in this process with a fake store behind it.
#include <thread>

#include "socket_test_support.h"

#include "net/frame_codec.h"
#include "socket/address_rate_limit.h"

namespace socket_test {
namespace {

using namespace std::chrono_literals;

// The player id is the login name; the user name is the player's Facebook name.
Bytes scoreRecord(const std::string& name, int32_t round, int64_t seconds)
{
    base::Data record;
    record.writeUTF(name);
    // The claimed id differs from the store's "server-fb", so a test can tell whether an answer
    // repeats the client's word or carries what submitScore returned.
    record.writeUTF("claimed-fb");
    record.writeUTF(name);
    record.writeInt32(round);
    record.writeLong64(seconds);
    return bytesOf(record);
}

// The length goes in front of the bytes, because the record inside has no end mark of its own. A
// reader takes the name, the kind and the length, and then exactly that many bytes.
Bytes dataRequest(const std::string& name, int32_t kind, const Bytes& data)
{
    base::Data payload;
    payload.writeUTF(name);
    payload.writeInt32(kind);
    payload.writeInt32(int32_t(data.size()));
    payload.writeBytes(data.data(), int(data.size()));
    return bytesOf(payload);
}

// The length written here always matches the bytes. A test that needs a false length has to build
// its payload by hand, as the last test does.
Bytes fileSave(const std::string& path, const std::vector<unsigned char>& bytes)
{
    base::Data payload;
    payload.writeUTF(path);
    payload.writeInt32(int32_t(bytes.size()));
    payload.writeBytes(bytes.data(), int(bytes.size()));
    return bytesOf(payload);
}

// The body decides the method the services see: an empty one arrives as a GET, any other as a
// POST.
Bytes tunnel(const std::string& url, const std::string& body)
{
    base::Data payload;
    payload.writeLargeData(url.data(), int(url.size()));
    payload.writeLargeData(body.data(), int(body.size()));
    return bytesOf(payload);
}

// Two pings are sent because the first has index 0, which is also what an unset index would look
// like. The second has index 1, so an answer that merely left the index at zero would fail.
TEST_F(SocketServerTest, APingIsAnsweredWithTheServerTimeUnderItsIndex)
{
    RawClient client(port);
    client.send(2);
    const int32_t index = client.send(2);
    // Drops the answer to the first ping, so the next frame read belongs to the second. This
    // relies on the pings being answered in order.
    client.receive();
    auto answer = client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, 2);
    EXPECT_EQ(answer->index, index);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Both times are milliseconds since the epoch. The tolerance of 5000 allows a slow machine
    // five seconds, yet an answer given in seconds would miss by far.
    EXPECT_NEAR(double(answer->data().readLong64()), double(now), 5000.0);
}

TEST_F(SocketServerTest, ALoginWithItsTicketIsAcceptedAndToldHowManyAreOnline)
{
    auto other = loggedIn("holly");
    issueTicket("norrik", "good-ticket");
    RawClient client(port);
    EXPECT_EQ(client.login("norrik", "good-ticket"), 1);
    // login() throws away whatever comes before its own answer, so this passes only if the status
    // is sent after the login answer. The 2 counts holly and norrik.
    auto status = client.receiveCommand(23);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->data().readInt32(), 2);
    EXPECT_EQ(server_->onlineCount(), 2u);
}

// One refused attempt: name only labels the test, while player and ticket are what the client
// sends. The one ticket in the store is norrik's "good-ticket".
struct RefusedLogin {
    std::string name;
    std::string player;
    std::string ticket;
};

// Joins the server fixture with a parameter, so every row of the table gets a server and a store
// of its own.
class SocketServerLoginRefusal : public SocketServerTest, public ::testing::WithParamInterface<RefusedLogin> {};

TEST_P(SocketServerLoginRefusal, IsAnsweredWithOtherHasRegisteredAndLeavesNoSession)
{
    issueTicket("norrik", "good-ticket");
    RawClient client(port);
    EXPECT_EQ(client.login(GetParam().player, GetParam().ticket), 3);
    EXPECT_EQ(server_->onlineCount(), 0u);
    // Refused, the line stays open but may do nothing a player may.
    client.send(22, utf("varnuser/" + GetParam().player));
    auto load = client.receiveCommand(22);
    ASSERT_TRUE(load);
    // A length of -1 means the load was refused. A player's own missing file gives 0 instead, so
    // the two cannot be confused.
    EXPECT_EQ(load->data().readInt32(), -1);
    // An empty ticket is skipped because find("") matches at position 0 of every line and would
    // make the check fail whatever was logged.
    if (!GetParam().ticket.empty()) {
        for (const auto& line : logLines()) EXPECT_EQ(line.find(GetParam().ticket), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logins, SocketServerLoginRefusal,
    ::testing::Values(RefusedLogin{"WrongTicket", "norrik", "guessed-ticket"},
                      RefusedLogin{"NoTicket", "norrik", ""},
                      RefusedLogin{"TicketOfAnotherPlayer", "holly", "good-ticket"},
                      RefusedLogin{"NameThatClimbsOutOfTheFolder", "../norrik", "good-ticket"},
                      RefusedLogin{"NameWithASlash", "nor/rik", "good-ticket"},
                      RefusedLogin{"OverlongName", std::string(49, 'n'), "good-ticket"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(SocketServerTest, ALoginToldToWaitItsTurnWaitsAndIsThenChecked)
{
    issueTicket("norrik", "good-ticket");
    {
        std::lock_guard<std::mutex> guard(store.lock);
        store.nextLoginWait = 200ms;
    }
    RawClient client(port);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(client.login("norrik", "good-ticket"), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 150ms);
    EXPECT_TRUE(logged("login from 127.0.0.1 waits 200 ms"));
}

TEST_F(SocketServerTest, EveryLoginIsCheckedForItsAddressAndItsName)
{
    issueTicket("norrik", "good-ticket");
    RawClient client(port);
    EXPECT_EQ(client.login("norrik", "guess"), 3);
    EXPECT_EQ(client.login("norrik", "good-ticket"), 1);
    EXPECT_TRUE(logged("game login refused"));
    EXPECT_TRUE(logged("game login accepted"));
    std::lock_guard<std::mutex> guard(store.lock);
    EXPECT_EQ(store.loginsChecked, (std::vector<std::string>{"127.0.0.1 norrik", "127.0.0.1 norrik"}));
}

TEST_F(SocketServerTest, WhenTheStorageFailsEveryCommandSaysSoAndNothingLooksLikeAnEmptyFile)
{
    auto client = loggedIn("norrik");
    auto watcher = loggedIn("holly");
    {
        std::lock_guard<std::mutex> guard(store.lock);
        store.storageDown = true;
    }
    RawClient another(port);
    issueTicket("ivy", "ticket-of-ivy");
    EXPECT_EQ(another.login("ivy", "ticket-of-ivy"), 3);
    EXPECT_TRUE(logged("game login storage error"));

    client->send(21, fileSave("varnuser/norrik", {1, 2, 3}));
    auto saved = client->receiveCommand(21);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->data().readBool());
    EXPECT_TRUE(logged("game file save storage error"));

    client->send(17, dataRequest("norrik", 9, scoreRecord("norrik", 4, 125)));
    auto scored = client->receiveCommand(17);
    ASSERT_TRUE(scored);
    base::Data score = scored->data();
    score.readUTF();
    score.readInt32();
    EXPECT_EQ(score.readInt32(), -1);
    EXPECT_TRUE(logged("game score storage error"));
    EXPECT_FALSE(watcher->receiveCommand(17, 200ms)) << "no news of a score that was not stored";

    // A load answered "no bytes" would read as an empty file the game then saves over the real one.
    client->send(22, utf("varnuser/norrik"));
    EXPECT_TRUE(client->closedByServer());
    EXPECT_TRUE(logged("game file load storage error"));
}

// loggedIn() issues the same ticket again for the same name, so both logins are valid and only the
// second session's arrival can end the first.
TEST_F(SocketServerTest, ASecondLoginOfThePlayerPushesLoggedOnElsewhereToTheFirstAndClosesIt)
{
    auto first = loggedIn("norrik");
    auto second = loggedIn("norrik");
    // The push has to be read before closedByServer() is called, since that call discards the
    // frames it finds on the way to the end of the line.
    auto pushed = first->receiveCommand(15);
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(pushed->payload.empty());
    EXPECT_TRUE(first->closedByServer());
    // The new session is the player's: it is served and counted once.
    second->send(2);
    EXPECT_TRUE(second->receiveCommand(2));
    EXPECT_EQ(server_->onlineCount(), 1u);
}

TEST_F(SocketServerTest, ALoggedInLineCannotSwitchToAnotherPlayer)
{
    auto client = loggedIn("norrik");
    // Holly's ticket is valid, so the status 2 comes from the line already having a player and not
    // from a failed ticket check, which would give 3.
    issueTicket("holly", "ticket-of-holly");
    EXPECT_EQ(client->login("holly", "ticket-of-holly"), 2);
}

TEST_F(SocketServerTest, DataForAnotherPlayerIsForwardedFromTheLoggedInName)
{
    auto sender = loggedIn("norrik");
    auto receiver = loggedIn("holly");
    base::Data payload;
    // The sender writes a false name on purpose. The receiver must see "norrik", the name the line
    // logged in with.
    payload.writeUTF("pretending-to-be-someone");
    payload.writeUTF("holly");
    payload.writeInt32(5);
    payload.writeBool(true);
    payload.writeInt32(3);
    payload.writeBytes("abc", 3);
    sender->send(14, bytesOf(payload));
    auto got = receiver->receiveCommand(14);
    ASSERT_TRUE(got);
    base::Data data = got->data();
    EXPECT_EQ(data.readUTF(), "norrik");
    EXPECT_EQ(data.readUTF(), "holly");
    EXPECT_EQ(data.readInt32(), 5);
    // The flag sent after the 5 is not passed on, so the length follows the number directly. The
    // assertion stops the test before a wrong length could upset the three-byte read below.
    ASSERT_EQ(data.readInt32(), 3);
    char bytes[3] = {};
    data.readBytes(bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
}

TEST_F(SocketServerTest, DataForAPlayerWhoIsNotOnlineComesBackAsAFailure)
{
    auto sender = loggedIn("norrik");
    base::Data payload;
    payload.writeUTF("norrik");
    payload.writeUTF("nobody");
    payload.writeInt32(5);
    payload.writeBool(false);
    payload.writeInt32(0);
    sender->send(14, bytesOf(payload));
    auto got = sender->receiveCommand(14);
    ASSERT_TRUE(got);
    base::Data data = got->data();
    // The two names come back swapped: the absent player stands first, as if the answer came from
    // them, and the sender second. The number 5 is kept and -1 takes the place of the length.
    EXPECT_EQ(data.readUTF(), "nobody");
    EXPECT_EQ(data.readUTF(), "norrik");
    EXPECT_EQ(data.readInt32(), 5);
    EXPECT_EQ(data.readInt32(), -1);
}

TEST_F(SocketServerTest, ThePlayersOwnDataFileRoundTrips)
{
    auto client = loggedIn("norrik");
    // The bytes hold a zero at the start and 250, so content cut at a zero or changed as text
    // would not compare equal.
    const std::vector<unsigned char> bytes{0, 1, 2, 250, 7};
    const int32_t saveIndex = client->send(21, fileSave("varnuser/norrik", bytes));
    auto saved = client->receiveCommand(21);
    ASSERT_TRUE(saved);
    // The login took index 0, so the save has 1 and the load below has 2. Each answer must carry
    // the index of its own request.
    EXPECT_EQ(saved->index, saveIndex);
    EXPECT_TRUE(saved->data().readBool());
    const int32_t loadIndex = client->send(22, utf("varnuser/norrik"));
    auto loaded = client->receiveCommand(22);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->index, loadIndex);
    base::Data data = loaded->data();
    ASSERT_EQ(data.readInt32(), 5);
    std::vector<unsigned char> back(5);
    data.readBytes(back.data(), 5);
    EXPECT_EQ(back, bytes);
}

// A missing file is a normal answer with length 0, as opposed to the -1 of a refused path.
TEST_F(SocketServerTest, APlayerWithoutAFileLoadsLengthZero)
{
    auto client = loggedIn("norrik");
    client->send(22, utf("varnuser/norrik"));
    auto loaded = client->receiveCommand(22);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data().readInt32(), 0);
}

// One path and what should come of it: command 21 saves, 22 loads, and allowed is the outcome
// expected for norrik.
struct FileRule {
    std::string name;
    int32_t command;
    std::string path;
    bool allowed;
};

class SocketServerFileRules : public SocketServerTest, public ::testing::WithParamInterface<FileRule> {};

TEST_P(SocketServerFileRules, AllowOnlyTheOwnFileAndReadingServerMaps)
{
    {
        // The file is put in the store even for forbidden paths. A refused load therefore cannot
        // be explained by the file being absent.
        std::lock_guard<std::mutex> guard(store.lock);
        store.files[GetParam().path] = {9, 9};
    }
    auto client = loggedIn("norrik");
    if (GetParam().command == 21) {
        client->send(21, fileSave(GetParam().path, {1, 2, 3}));
        auto answer = client->receiveCommand(21);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->data().readBool(), GetParam().allowed);
        std::lock_guard<std::mutex> guard(store.lock);
        // The stored size shows what happened apart from the answer: the three new bytes if the
        // save was allowed, the two seeded ones if it was refused.
        EXPECT_EQ(store.files[GetParam().path].size(), GetParam().allowed ? 3u : 2u);
    } else {
        client->send(22, utf(GetParam().path));
        auto answer = client->receiveCommand(22);
        ASSERT_TRUE(answer);
        // An allowed load reports the two seeded bytes, a refused one -1.
        EXPECT_EQ(answer->data().readInt32(), GetParam().allowed ? 2 : -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SocketServerFileRules,
    ::testing::Values(FileRule{"SaveOwnFile", 21, "varnuser/norrik", true},
                      FileRule{"SaveAnotherPlayersFile", 21, "varnuser/holly", false},
                      FileRule{"SaveAServerMap", 21, "mapdrimo/norrik.Map3", false},
                      FileRule{"SaveOutsideTheFolders", 21, "../etc/passwd", false},
                      FileRule{"LoadOwnFile", 22, "varnuser/norrik", true},
                      FileRule{"LoadAnotherPlayersFile", 22, "varnuser/holly", false},
                      FileRule{"LoadAServerMap", 22, "mapdrimo/holly.Map3", true},
                      FileRule{"LoadAMapThatClimbs", 22, "mapdrimo/../varnuser/holly", false},
                      FileRule{"LoadAMapWithoutAMapName", 22, "mapdrimo/holly", false},
                      FileRule{"LoadAnAbsolutePath", 22, "/varnuser/norrik", false}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// The path would be allowed for norrik, so the refusal rests only on the missing login.
TEST_F(SocketServerTest, FilesNeedALogin)
{
    RawClient client(port);
    client.send(21, fileSave("varnuser/norrik", {1}));
    auto answer = client.receiveCommand(21);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->data().readBool());
}

TEST_F(SocketServerTest, ATunnelledRequestIsAnsweredByTheServicesWithOnlyItsPath)
{
    auto client = loggedIn("norrik");
    const int32_t index = client->send(16, tunnel("http://game.example:8080/varn/get_user_data.php", "select=`coin`&id='norrik'"));
    auto answer = client->receiveCommand(16);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->index, index);
    base::Data data = answer->data();
    EXPECT_TRUE(data.readBool());
    // The services get the path alone; the host and port the client put in the URL are gone.
    EXPECT_EQ(data.readLargeData(), "answer to POST /varn/get_user_data.php");
    std::lock_guard<std::mutex> guard(store.lock);
    ASSERT_EQ(store.tunnelled.size(), 1u);
    EXPECT_EQ(store.tunnelled[0].body, "select=`coin`&id='norrik'");
    // The user comes from the session, not from the id in the body. Both are "norrik" here, but
    // only the login sets this field.
    EXPECT_EQ(store.tunnelled[0].sessionUser, "norrik");
}

TEST_F(SocketServerTest, ATunnelledGetKeepsItsQuery)
{
    RawClient client(port);
    // The client has not logged in, and the request is answered all the same. The empty body makes
    // it a GET, and round=3 and time_play=42 must reach the services unchanged.
    client.send(16, tunnel("http://h/varn/create_score_drimo.php?round=3&time_play=42", ""));
    auto answer = client.receiveCommand(16);
    ASSERT_TRUE(answer);
    base::Data data = answer->data();
    EXPECT_TRUE(data.readBool());
    EXPECT_EQ(data.readLargeData(), "answer to GET /varn/create_score_drimo.php?round=3&time_play=42");
}

TEST_F(SocketServerTest, TunnelledFacebookLoginsPastTheSharedCapFailWithoutAskingAnybody)
{
    server_->stop();
    // The allowance the web API draws on too.
    auto facebookLogins = std::make_shared<server::AddressRateLimit>(2);
    startServer(testLimits(), facebookLogins);
    RawClient client(port);
    std::vector<bool> answered;
    for (int i = 0; i < 3; ++i) {
        client.send(16, tunnel("http://h/varn/get_user_by_fb.php", "fb_token=EAADtoken"));
        auto answer = client.receiveCommand(16);
        ASSERT_TRUE(answer);
        answered.push_back(answer->data().readBool());
    }
    // Other paths are not capped.
    client.send(16, tunnel("http://h/varn/get_user_data.php", "select=`coin`&id='norrik'"));
    auto other = client.receiveCommand(16);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->data().readBool());
    EXPECT_EQ(answered, (std::vector<bool>{true, true, false}));
    EXPECT_GT(facebookLogins->retryAfter("127.0.0.1", server::AddressRateLimit::Clock::now()).count(), 0)
        << "an HTTP login from there would wait too";
    std::lock_guard<std::mutex> guard(store.lock);
    EXPECT_EQ(store.tunnelled.size(), 3u);
}

class SocketServerTunnelRefusal : public SocketServerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SocketServerTunnelRefusal, FailsWithoutAskingAnybody)
{
    RawClient client(port);
    client.send(16, tunnel(GetParam(), ""));
    auto answer = client.receiveCommand(16);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->data().readBool());
    // A failure is the single byte of the false flag, with no text after it.
    EXPECT_EQ(answer->payload.size(), 1u);
    std::lock_guard<std::mutex> guard(store.lock);
    EXPECT_TRUE(store.tunnelled.empty());
}

INSTANTIATE_TEST_SUITE_P(Urls, SocketServerTunnelRefusal,
                         ::testing::Values("http://169.254.169.254/latest/meta-data/",
                                           "http://localhost:8443/api/1/account/login-password",
                                           "file:///etc/passwd", "http://h/varn/../api/1/x",
                                           "http://h/varn/", "http://h/varn/a/b.php",
                                           "http://h/varn/%2e%2e/x", "gopher://h/varn/x.php"),
                         [](const auto& caseInfo) { return "Url" + std::to_string(caseInfo.index); });

TEST_F(SocketServerTest, AScoreIsStoredAndEveryOnlinePlayerHearsItWithTheServersIds)
{
    auto player = loggedIn("norrik");
    auto watcher = loggedIn("holly");
    const int32_t index = player->send(17, dataRequest("norrik", 9, scoreRecord("norrik", 4, 125)));
    auto answer = player->receiveCommand(17);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->index, index);
    auto news = watcher->receiveCommand(17);
    ASSERT_TRUE(news);
    // The player's answer and the watcher's news go through the same checks, so both must carry
    // the record as the store returned it.
    for (const auto* got : {&*answer, &*news}) {
        base::Data data = got->data();
        EXPECT_EQ(data.readUTF(), "norrik");
        EXPECT_EQ(data.readInt32(), 9);
        // This is the length of the record. What follows are the record's own fields in the order
        // scoreRecord() writes them.
        EXPECT_GT(data.readInt32(), 0);
        // The client claimed "norrik" and "claimed-fb" as ids. These two values come from
        // submitScore, which shows that the stored record is sent and not an echo.
        EXPECT_EQ(data.readUTF(), "server-id");
        EXPECT_EQ(data.readUTF(), "server-fb");
        EXPECT_EQ(data.readUTF(), "norrik");
        EXPECT_EQ(data.readInt32(), 4);
        EXPECT_EQ(data.readLong64(), 125);
    }
    std::lock_guard<std::mutex> guard(store.lock);
    ASSERT_EQ(store.scores.size(), 1u);
    EXPECT_EQ(store.scores[0].round, 4);
}

// One score the server must refuse: player is the name written in the record, while the login is
// norrik in every case.
struct BadScore {
    std::string name;
    std::string player;
    int32_t round;
    int64_t seconds;
};

class SocketServerScoreRefusal : public SocketServerTest, public ::testing::WithParamInterface<BadScore> {};

TEST_P(SocketServerScoreRefusal, IsAnsweredAsAFailureAndNotStored)
{
    auto client = loggedIn("norrik");
    client->send(17, dataRequest("norrik", 9, scoreRecord(GetParam().player, GetParam().round, GetParam().seconds)));
    auto answer = client->receiveCommand(17);
    ASSERT_TRUE(answer);
    base::Data data = answer->data();
    // The name is read only to get past it. The kind 9 is kept in a failure, and -1 stands where
    // the record's length would be.
    data.readUTF();
    EXPECT_EQ(data.readInt32(), 9);
    EXPECT_EQ(data.readInt32(), -1);
    std::lock_guard<std::mutex> guard(store.lock);
    EXPECT_TRUE(store.scores.empty());
}

INSTANTIATE_TEST_SUITE_P(Scores, SocketServerScoreRefusal,
                         ::testing::Values(BadScore{"RoundBelowZero", "norrik", -1, 30},
                                           BadScore{"RoundAboveThirteen", "norrik", 14, 30},
                                           BadScore{"ZeroTime", "norrik", 3, 0},
                                           BadScore{"NegativeTime", "norrik", 3, -5}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(SocketServerTest, OnlyANewBestIsNewsAndOnlyAFewAMinutePerPlayer)
{
    auto player = loggedIn("norrik");
    auto watcher = loggedIn("holly");
    const auto submit = [&](int32_t round, int64_t seconds) {
        player->send(17, dataRequest("norrik", 9, scoreRecord("norrik", round, seconds)));
        return player->receiveCommand(17).has_value();
    };
    ASSERT_TRUE(submit(4, 125));
    EXPECT_TRUE(watcher->receiveCommand(17));
    ASSERT_TRUE(submit(4, 130)); // slower: stored as before, answered, no news
    EXPECT_FALSE(watcher->receiveCommand(17, 200ms));
    // Three new bests a minute at most are told, however many are sent.
    for (int64_t seconds = 120; seconds > 100; --seconds) ASSERT_TRUE(submit(4, seconds));
    int told = 0;
    while (watcher->receiveCommand(17, 300ms)) ++told;
    EXPECT_EQ(told, 2) << "one was told already";
    EXPECT_TRUE(logged("game score not better"));
    EXPECT_TRUE(logged("game score new best"));
}

TEST_F(SocketServerTest, AScoreBelongsToTheLoggedInPlayerWhateverNameTheRecordShows)
{
    auto client = loggedIn("norrik");
    client->send(17, dataRequest("norrik", 9, scoreRecord("Holly Someone", 3, 30)));
    ASSERT_TRUE(client->receiveCommand(17));
    std::lock_guard<std::mutex> guard(store.lock);
    ASSERT_EQ(store.scores.size(), 1u);
    // The record says "Holly Someone", and the server replaces it with the login name before the
    // score reaches the store.
    EXPECT_EQ(store.scores[0].userName, "norrik");
}

TEST_F(SocketServerTest, AScoreNeedsALogin)
{
    RawClient client(port);
    client.send(17, dataRequest("norrik", 9, scoreRecord("norrik", 4, 125)));
    auto answer = client.receiveCommand(17);
    ASSERT_TRUE(answer);
    base::Data data = answer->data();
    data.readUTF();
    data.readInt32();
    // The answer has the form of any refused score: a name, the kind, then -1.
    EXPECT_EQ(data.readInt32(), -1);
}

// --- misbehaving connections: closed, and nobody else notices ---------------------------

std::vector<unsigned char> oversizeHeader()
{
    // One more than the frame cap in testLimits(). 65537 is 0x00010001, so the header is the bytes
    // 0, 1, 0, 1, highest first. No body follows, so the server has to refuse on the length alone.
    const int32_t n = 64 * 1024 + 1;
    return {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
            static_cast<unsigned char>(n)};
}

std::vector<unsigned char> badTokenFrame()
{
    base::Data body;
    body.writeInt32(2);
    auto frame = base::frame::encode(0, body);
    // XOR with a value other than zero always changes the byte, while the frame keeps its size and
    // its length field. It can then be refused only for its token.
    frame.back() ^= 0x5a;
    return frame;
}

// hello tells whether the client sends the proper opening byte before these bytes, and logged is
// the reason expected after the address in the log.
struct Misbehaviour {
    std::string name;
    bool hello;
    std::vector<unsigned char> bytes;
    std::string logged;
};

class SocketServerMisbehaviour : public SocketServerTest, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(SocketServerMisbehaviour, ClosesThatLineAndKeepsServingTheOthers)
{
    // The good line is opened first, so it is there while the bad one is cut off. The bad line
    // never logs in, which is why the count must be exactly 1.
    auto good = loggedIn("norrik");
    RawClient bad(port, GetParam().hello);
    bad.sendBytes(GetParam().bytes);
    EXPECT_TRUE(bad.closedByServer());
    good->send(2);
    EXPECT_TRUE(good->receiveCommand(2));
    EXPECT_EQ(server_->onlineCount(), 1u);
    // logged() looks once and does not wait, so the server must have written the reason by the
    // time the client sees the line close.
    EXPECT_TRUE(logged("closed 127.0.0.1: " + GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SocketServerMisbehaviour,
    ::testing::Values(Misbehaviour{"WrongOpeningByte", false, {13, 0, 0, 0, 8}, "wrong opening byte"},
                      Misbehaviour{"Garbage", true, {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8}, "frame refused"},
                      Misbehaviour{"LengthBelowFour", true, {0, 0, 0, 3, 0, 0, 0, 0}, "frame refused (length 3)"},
                      Misbehaviour{"OversizeFrame", true, oversizeHeader(), "frame refused (length 65537)"},
                      Misbehaviour{"BadToken", true, badTokenFrame(), "frame refused (bad token)"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(SocketServerTest, AFloodIsCutOffAndOthersStayServed)
{
    auto good = loggedIn("norrik");
    RawClient flood(port);
    base::Data body;
    body.writeInt32(2);
    std::vector<unsigned char> burst;
    // The limits allow a burst of 100 and 50 messages a second, so 400 would need about (400 -
    // 100) / 50 = 6 seconds to pass. Sent as one block they come far faster. The line has not
    // logged in, so the cap holds before a login too.
    for (int i = 0; i < 400; ++i) {
        auto frame = base::frame::encode(i, body);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    flood.sendBytes(burst);
    EXPECT_TRUE(flood.closedByServer());
    EXPECT_TRUE(logged("too many messages"));
    good->send(2);
    EXPECT_TRUE(good->receiveCommand(2));
}

TEST_F(SocketServerTest, ALineThatNeverSaysHelloIsClosed)
{
    RawClient silent(port, false);
    // The wait of three seconds is ten times the handshake time-out of 300 ms, so a slow machine
    // does not fail the test.
    EXPECT_TRUE(silent.closedByServer(3s));
    EXPECT_TRUE(logged("no opening byte in time"));
}

TEST_F(SocketServerTest, ALineSilentForLongerThanTheIdleTimeIsClosedAndItsSessionEnds)
{
    server_->stop();
    auto limits = testLimits();
    limits.idleTimeout = 400ms;
    startServer(limits);
    auto quiet = loggedIn("norrik");
    auto talking = loggedIn("holly");
    // Eight rounds of 100 ms take at least 800 ms, twice the idle time. The talking line is never
    // silent for much longer than 100 ms, while the quiet one sends nothing after its login.
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(100ms);
        talking->send(2);
        ASSERT_TRUE(talking->receiveCommand(2));
    }
    EXPECT_TRUE(quiet->closedByServer(2s));
    EXPECT_TRUE(logged("silent too long"));
    EXPECT_EQ(server_->onlineCount(), 1u);
}

TEST_F(SocketServerTest, AFalseLengthInsideAFrameClosesTheLine)
{
    auto client = loggedIn("norrik");
    base::Data payload;
    payload.writeUTF("varnuser/norrik");
    // The frame around this payload is well formed and passes the decoder. The false length shows
    // only when the command is read, and that must end the line and its session as well.
    payload.writeInt32(1000);  // but no bytes follow
    client->send(21, bytesOf(payload));
    EXPECT_TRUE(client->closedByServer());
    EXPECT_EQ(server_->onlineCount(), 0u);
}

TEST_F(SocketServerTest, OperatorsSeeFramesByCommandAndClosedConnectionsByReason)
{
    auto client = loggedIn("norrik");
    client->send(2);
    ASSERT_TRUE(client->receiveCommand(2));
    RawClient bad(port);
    bad.sendBytes({0, 0, 0, 3, 0, 0, 0, 0});
    ASSERT_TRUE(bad.closedByServer());
    const std::string figures = metrics.render();
    EXPECT_NE(figures.find("norrik_game_frames_total{command=\"ping\"} 1"), std::string::npos) << figures;
    EXPECT_NE(figures.find("norrik_game_frames_total{command=\"login\"} 1"), std::string::npos);
    EXPECT_NE(figures.find("norrik_game_connections_closed_total{reason=\"bad_frame\"} 1"), std::string::npos);
    EXPECT_NE(figures.find("norrik_game_connections_open 1"), std::string::npos);
}

TEST_F(SocketServerTest, ConnectionsPastTheCapPerAddressAreRefusedUntilAPlaceIsFree)
{
    server_->stop();
    auto limits = testLimits();
    limits.maxConnectionsPerAddress = 2;
    startServer(limits);
    auto first = std::make_unique<RawClient>(port);
    RawClient second(port);
    {
        RawClient third(port);
        EXPECT_TRUE(third.closedByServer());
    }
    EXPECT_TRUE(logged("refused 127.0.0.1: too many connections from that address"));
    EXPECT_NE(metrics.render().find("norrik_game_connections_refused_total{reason=\"address_full\"} 1"),
              std::string::npos);
    first.reset();
    std::this_thread::sleep_for(100ms);
    RawClient fourth(port);
    fourth.send(2);
    EXPECT_TRUE(fourth.receiveCommand(2));
}

TEST_F(SocketServerTest, OverTheBufferBudgetTheHeaviestLinesAreClosedAndTheRestServed)
{
    server_->stop();
    auto limits = testLimits();
    limits.maxFrameLength = 16 * 1024 * 1024;
    limits.bufferBudget = 1024 * 1024;
    startServer(limits);
    auto good = loggedIn("holly");
    std::vector<std::unique_ptr<RawClient>> heavy;
    for (int i = 0; i < 3; ++i) {
        heavy.push_back(loggedIn("streamer" + std::to_string(i)));
        // The start of an 8 MiB frame whose rest never comes.
        Bytes start = {0x00, 0x80, 0x00, 0x00};
        start.resize(4 + (i + 1) * 256 * 1024, 0x15);
        heavy.back()->sendBytes(start);
    }
    EXPECT_TRUE(heavy[2]->closedByServer(2s) || heavy[1]->closedByServer(2s));
    EXPECT_TRUE(logged("over the buffer budget"));
    // The lightest is left alone.
    EXPECT_FALSE(heavy[0]->closedByServer(300ms));
    good->send(2);
    EXPECT_TRUE(good->receiveCommand(2));
}

}  // namespace
}  // namespace socket_test
