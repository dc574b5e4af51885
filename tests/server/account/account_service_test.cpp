// The account service over HTTPS on loopback, trusted through the certificate it made itself,
// as the game trusts it through its CA-file setting.
#include "account/account_service.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../storage/test_database.h"
#include "../support/http_test_client.h"
#include "account/tls_certificate.h"
#include "account_fixture.h"
#include "net/io_pool.h"
#include "temporary_folder.h"

namespace server::testing {
namespace {

class AccountServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The real service needs running I/O threads, since the blocking clients below wait for
        // its answers on the test's own thread.
        io_.start();
        std::string error;
        ASSERT_TRUE(ensureSelfSignedCertificate(folder_.path().string(), tls_, error)) << error;
        // Only the password cost is changed; the clocks are left alone, so these tests do not move
        // time.
        AccountApiOptions options;
        options.passwordCost = PasswordCost::Minimum;
        service_ = std::make_unique<AccountService>(
            io_, workers_,
            [this](std::string& openError) {
                return openDatabase(database_.url(), database_.dataDir().string(), openError);
            },
            kAppId, std::make_shared<FakeTokenVerifier>(), options);
        // Port 0 lets the system pick a free one, which keeps runs from colliding; port then tells
        // the clients which it was.
        ASSERT_TRUE(service_->start("127.0.0.1", 0, tls_.certificate, tls_.privateKey, error)) << error;
        ASSERT_GT(service_->port(), 0);
    }

    test::HttpTestClient trustingClient() { return test::HttpTestClient(service_->port(), tls_.certificate); }

    // Sends each request through a client of its own, so nothing but the session field ties one
    // request to the next.
    test::HttpResult post(const std::string& action, const std::string& body,
                          const char* type = "application/x-www-form-urlencoded")
    {
        return trustingClient().post("/api/1/" + action, body, type);
    }

    // The order matters: service_ comes last and is destroyed first, while the threads, the
    // certificate's folder and the database it uses still exist.
    IoPool io_{1};
    boost::asio::thread_pool workers_{2};
    TemporaryFolder folder_;
    TlsFiles tls_;
    TestDatabase database_{DatabaseKind::SQLite};
    std::unique_ptr<AccountService> service_;
};

// The id is made of hex digits and hyphens, so it needs no escaping in a form.
const std::string kGameField = std::string("game_id=") + kAppId;

TEST_F(AccountServiceTest, RegistersLogsInAndKeepsProgressOverHttps) {
    auto registered = post("account/register", "username=holly&password=mistletoe&gender=other&" + kGameField);
    // The result is false when no HTTP answer came at all, so this must hold before the status and
    // body are read.
    ASSERT_TRUE(registered) << registered.error;
    EXPECT_EQ(registered->status, 200);
    EXPECT_EQ(registered.header("Content-Type"), "application/json");
    ASSERT_TRUE(readAnswer(registered->body).success) << registered->body;

    const Answer login =
        readAnswer(post("account/login-password", "username=holly&password=mistletoe&" + kGameField)->body);
    ASSERT_TRUE(login.success);
    // Checks only that an answer came; the load below is what proves that the data was saved.
    ASSERT_TRUE(post("game/save-progress", "session=" + login.session + "&data=AAEC&meta=drimo&" + kGameField));
    const Answer loaded =
        readAnswer(post("game/get-progress", "session=" + login.session + "&send_data=True&" + kGameField)->body);
    EXPECT_EQ(loaded.data, "AAEC");
}

// No account exists here, so this is the refusal of an unknown name. The game finds the reason in
// the body, and the HTTP status says only that the request was handled.
TEST_F(AccountServiceTest, RefusalsComeAsJsonWithStatus200) {
    auto refused = post("account/login-password", "username=holly&password=wrong&" + kGameField);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 200);
    EXPECT_EQ(readAnswer(refused->body).errorCode, "INVALID_USN_PWD");
}

TEST_F(AccountServiceTest, TakesJsonBodiesToo) {
    const std::string body = std::string(R"({"username":"holly","password":"mistletoe","game_id":")") + kAppId + "\"}";
    EXPECT_TRUE(readAnswer(post("account/register", body, "application/json")->body).success);
}

TEST_F(AccountServiceTest, UnreadableBodiesAreRefused) {
    // Thirty thousand arrays inside each other: a parser that called itself for every level could
    // run out of stack. The body must be given up as unreadable, which answers as if no fields had
    // come.
    const std::string deep = "{\"game_id\":" + std::string(30'000, '[') + std::string(30'000, ']') + "}";
    EXPECT_EQ(readAnswer(post("account/register", deep, "application/json")->body).errorCode, "MISSING_FIELDS");
    // The letters zz are not hex digits, so the percent escape cannot be decoded.
    EXPECT_EQ(readAnswer(post("account/register", "a=%zz", "application/x-www-form-urlencoded")->body).errorCode,
              "MISSING_FIELDS");
}

TEST_F(AccountServiceTest, BodiesOverTheCapAreRefusedUnread) {
    // The data alone is as long as the cap, so the game id in front takes the body over it.
    const std::string huge = kGameField + "&data=" + std::string(kLargestAccountBody, 'A');
    for (const char* type : {"application/x-www-form-urlencoded", "application/json"}) {
        auto result = post("game/save-progress", huge, type);
        ASSERT_TRUE(result) << type;
        // Unlike the refusals above, this one is an HTTP status, and it must not depend on how the
        // body is encoded.
        EXPECT_EQ(result->status, 413) << type;
    }
}

TEST_F(AccountServiceTest, ProgressFormsUpToTheCapAreTaken) {
    const Answer registered =
        readAnswer(post("account/register", "username=holly&password=mistletoe&" + kGameField)->body);
    // Leaves 1024 bytes for the rest of the form. The 64-character session, the 36-character game
    // id and the field names need 123, so the body stays under the cap.
    const std::string data(kLargestAccountBody - 1024, 'A');
    auto saved = post("game/save-progress", "session=" + registered.session + "&data=" + data + "&" + kGameField);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(readAnswer(saved->body).success) << saved->status;
    // Compares the whole text, so a save cut short on its way in or out would fail.
    EXPECT_EQ(
        readAnswer(post("game/get-progress", "session=" + registered.session + "&send_data=True&" + kGameField)->body)
            .data,
        data);
}

TEST_F(AccountServiceTest, FieldsInTheAddressAreNotRead) {
    // Everything a registration needs is in the query and the body is empty, so a missing field
    // shows that only the body is read.
    auto result = trustingClient().post("/api/1/account/register?username=holly&password=mistletoe&" + kGameField, "",
                                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(readAnswer(result->body).errorCode, "MISSING_FIELDS");
}

TEST_F(AccountServiceTest, OnlyTheKnownActionsAreServed) {
    EXPECT_EQ(post("account/delete", kGameField)->status, 404);
    EXPECT_EQ(post("../account/register", kGameField)->status, 404);
    // The same path works with POST, so here it is the method that is not served.
    auto asGet = trustingClient().get("/api/1/account/register");
    ASSERT_TRUE(asGet);
    EXPECT_EQ(asGet->status, 404);
}

TEST_F(AccountServiceTest, AClientThatDoesNotTrustTheCertificateCannotTalkToIt) {
    std::string otherError;
    TlsFiles other;
    // A folder of its own keeps this second certificate apart from the one the service is using.
    std::filesystem::create_directories(folder_.path() / "other");
    ASSERT_TRUE(ensureSelfSignedCertificate((folder_.path() / "other").string(), other, otherError)) << otherError;
    auto result = test::HttpTestClient(service_->port(), other.certificate).post("/api/1/account/register", kGameField);
    // The TLS handshake fails, so there is no answer and no status to look at.
    EXPECT_FALSE(result);
}

TEST_F(AccountServiceTest, StopsAndFreesItsPort) {
    // Read before stopping, because port gives 0 afterwards.
    const int port = service_->port();
    service_->stop();
    EXPECT_EQ(service_->port(), 0);
    HttpServer reuse({}, io_, workers_);
    std::string error;
    // A second server can listen on the very same port only if the first has let go of it.
    EXPECT_TRUE(reuse.listen("127.0.0.1", port, error)) << error;
}

TEST(AccountServiceStart, ACertificateThatCannotBeLoadedIsReported) {
    TemporaryFolder folder;
    TestDatabase database(DatabaseKind::SQLite);
    IoPool io(1);
    boost::asio::thread_pool workers(1);
    // Declared after everything its callback and threads refer to, so it is destroyed before them.
    AccountService service(
        io, workers,
        [&](std::string& error) { return openDatabase(database.url(), database.dataDir().string(), error); }, kAppId,
        std::make_shared<FakeTokenVerifier>());
    std::string error;
    const std::string missing = (folder.path() / "missing.pem").string();
    // Neither file exists. Start must return false with a reason that mentions the certificate, so
    // whoever runs the service knows what to look at.
    EXPECT_FALSE(service.start("127.0.0.1", 0, missing, missing, error));
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace server::testing
