// The development Facebook stand-in: the device login and its Graph answers.
#include "facebook/dev_facebook.h"

#include <gtest/gtest.h>
#include <png.h>
#include <rapidjson/document.h>

#include "../support/http_test_client.h"
#include "../support/loopback_http_server.h"

namespace server {
namespace {

using namespace std::chrono_literals;

// The app id and the client token are joined by one bar; both halves must be present for a login
// to start.
constexpr const char* kAppToken = "1234567890|client-token";

// The stand-in on a loopback port, with a clock the test moves by hand.
class DevFacebookTest : public ::testing::Test {
protected:
    // The three times are the life of a device code, the wait between polls and the life of an
    // access token, as the tests below show by moving the clock to each limit. The clock is a
    // lambda over now_, so moving now_ ages codes and tokens without any sleeping.
    DevFacebookTest()
            : facebook_("4242", DevFacebook::Timing{420s, 5s, 3600s}, [this] { return now_; }),
              running_([this](HttpServer& http) { facebook_.mount(http, "/graph"); }), client_(running_.port())
    {}

    // A missing answer is recorded as a failure and gives a null document, whose members must not
    // be read.
    rapidjson::Document json(const test::HttpResult& result)
    {
        rapidjson::Document document;
        EXPECT_TRUE(result) << "no answer";
        if (result) document.Parse(result->body.c_str());
        return document;
    }

    struct DeviceLogin {
        std::string code, userCode;
    };

    // Returns both halves of a login: the long code that the device polls with and the short one
    // that a person types into the page.
    DeviceLogin startLogin() {
        auto result = client_.post("/graph/device/login",
                                   test::Params{{"access_token", kAppToken}, {"scope", "public_profile,user_friends"}});
        auto answer = json(result);
        EXPECT_EQ(result->status, 200);
        return {answer["code"].GetString(), answer["user_code"].GetString()};
    }

    test::HttpResult poll(const std::string& code)
    {
        return client_.post("/graph/device/login_status", test::Params{{"access_token", kAppToken}, {"code", code}});
    }

    // The error subcode of a refused poll, 0 when the poll was answered with a token.
    int pollSubcode(const std::string& code) {
        auto result = poll(code);
        auto answer = json(result);
        if (result->status == 200) return 0;
        EXPECT_EQ(result->status, 400);
        EXPECT_STREQ(answer["error"]["type"].GetString(), "OAuthException");
        // A refusal without a subcode gives -1, which keeps it apart from 0 for success and from
        // the pending, slow-down and expired subcodes.
        return answer["error"].HasMember("error_subcode") ? answer["error"]["error_subcode"].GetInt() : -1;
    }

    test::HttpResult confirm(const std::string& userCode, const std::string& name)
    {
        return client_.post("/graph/device", test::Params{{"user_code", userCode}, {"name", name}});
    }

    // A whole device login for a player of that name; gives the access token.
    std::string logIn(const std::string& name) {
        const auto login = startLogin();
        EXPECT_EQ(confirm(login.userCode, name)->status, 200);
        // Each login moves the shared clock by one interval, so after three logins the first token
        // is 10 seconds old, far from its 3600.
        now_ += 5s;
        auto answer = json(poll(login.code));
        // An empty string means that no token came; a test that needs one should check for it
        // before going on.
        return answer.HasMember("access_token") ? answer["access_token"].GetString() : "";
    }

    // The order of these members matters: the server's setup uses facebook_, and the client needs
    // the server's port. They are destroyed in reverse, so the server goes before the object its
    // handlers call, and the clock value goes last.
    std::chrono::steady_clock::time_point now_{};
    DevFacebook facebook_;
    test::LoopbackHttpServer running_;
    test::HttpTestClient client_;
};

TEST_F(DevFacebookTest, DeviceLoginAnswersCodesInFacebooksShape) {
    auto result =
        client_.post("/graph/device/login", test::Params{{"access_token", kAppToken}, {"scope", "public_profile"}});
    auto answer = json(result);
    ASSERT_EQ(result->status, 200);
    EXPECT_GE(std::string(answer["code"].GetString()).size(), 32u);
    const std::string userCode = answer["user_code"].GetString();
    EXPECT_EQ(userCode.size(), 8u);
    EXPECT_TRUE(std::all_of(userCode.begin(), userCode.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << userCode;
    // The link is built on the origin this server runs at, so it can be opened whatever port the
    // test was given.
    EXPECT_EQ(std::string(answer["verification_uri"].GetString()), running_.origin() + "/graph/device");
    EXPECT_EQ(answer["expires_in"].GetInt(), 420);
    EXPECT_EQ(answer["interval"].GetInt(), 5);
}

TEST_F(DevFacebookTest, DeviceLoginWithoutTheAppsClientTokenIsRefused) {
    // The rows are no token at all, no bar, no app id, no client token, and one bar too many.
    for (const char* token : {"", "1234567890", "|client", "1234567890|", "1|2|3"}) {
        auto result = client_.post("/graph/device/login", test::Params{{"access_token", token}});
        auto answer = json(result);
        EXPECT_EQ(result->status, 400) << token;
        EXPECT_EQ(answer["error"]["code"].GetInt(), 190) << token;
    }
}

TEST_F(DevFacebookTest, PollingWalksThroughPendingSlowDownAndConfirmed) {
    const auto login = startLogin();
    EXPECT_EQ(pollSubcode(login.code), 1349174);  // the first poll may come at once
    now_ += 1s;
    EXPECT_EQ(pollSubcode(login.code), 1349172);  // far sooner than the interval
    // This is 3 seconds after the early poll but 4 after the first one. Four seconds count as on
    // time below, so a refusal here can only mean that the wait is measured from the early poll.
    now_ += 3s;
    EXPECT_EQ(pollSubcode(login.code), 1349172);  // the early poll restarted the wait
    // Now 4 seconds have passed since the last poll, one less than the interval, and the answer is
    // pending again instead of slow down.
    now_ += 4s;
    EXPECT_EQ(pollSubcode(login.code), 1349174);  // a little early still counts as on time

    ASSERT_EQ(confirm(login.userCode, "Holly")->status, 200);
    now_ += 5s;
    auto answer = json(poll(login.code));
    ASSERT_TRUE(answer.HasMember("access_token"));
    EXPECT_EQ(answer["expires_in"].GetInt(), 3600);

    // The code is spent once its token went out.
    now_ += 5s;
    // A spent code is refused with a plain error that has no subcode, so a client cannot take it
    // for one still pending.
    EXPECT_EQ(pollSubcode(login.code), -1);
}

TEST_F(DevFacebookTest, ACodeThatIsNeverConfirmedExpires) {
    const auto login = startLogin();
    // The code has reached exactly its lifetime, so the limit itself already counts as expired,
    // for the poll and for the confirm page alike.
    now_ += 420s;
    EXPECT_EQ(pollSubcode(login.code), 1349152);
    EXPECT_EQ(confirm(login.userCode, "Holly")->status, 400);
}

TEST_F(DevFacebookTest, AnUnknownCodeIsRefusedAsABadParameter) {
    auto answer = json(poll("not-a-code"));
    EXPECT_EQ(answer["error"]["code"].GetInt(), 100);
}

TEST_F(DevFacebookTest, TheCodeMayBeTypedInSmallLettersWithADash) {
    const auto login = startLogin();
    std::string typed;
    // The shift works because user codes hold nothing but the letters A to Z, which the first test
    // checks.
    for (char c : login.userCode) typed += static_cast<char>(c - 'A' + 'a');
    typed.insert(4, "-");
    // The space in front is part of the case: spaces, dashes and letter case are all put right
    // before the code is looked up.
    EXPECT_EQ(confirm(" " + typed, "Holly")->status, 200);
    // The clock has not moved since the login began; the first poll is allowed at once, so it gets
    // the token straight away.
    EXPECT_EQ(pollSubcode(login.code), 0);
}

TEST_F(DevFacebookTest, ACodeIsConfirmedOnceAndKeepsItsFirstName) {
    const auto login = startLogin();
    ASSERT_EQ(confirm(login.userCode, "Holly")->status, 200);
    EXPECT_EQ(confirm(login.userCode, "Grinch")->status, 400);
    // The refused second confirmation must leave the login as it was, so the poll still gives a
    // token, and that token belongs to the first name.
    auto answer = json(poll(login.code));
    ASSERT_TRUE(answer.HasMember("access_token"));
    auto me = json(client_.get("/graph/me", test::Params{{"access_token", answer["access_token"].GetString()}}, {}));
    EXPECT_STREQ(me["name"].GetString(), "Holly");
}

TEST_F(DevFacebookTest, ConfirmPageRefusesNamesThatAreNoNames) {
    const auto login = startLogin();
    // The names are empty, blank, markup, and longer than the limit of 32.
    for (const char* name : {"", "   ", "<script>alert(1)</script>", "a name far longer than thirty-two letters"}) {
        auto result = confirm(login.userCode, name);
        EXPECT_EQ(result->status, 400) << name;
        // The refusal page must not repeat the markup as it was typed, or a browser would run it.
        EXPECT_EQ(result->body.find("<script>alert"), std::string::npos);
    }
    // Four refused names have not used up the code: the login is still pending and could be
    // confirmed with a proper name.
    EXPECT_EQ(pollSubcode(login.code), 1349174);
}

TEST_F(DevFacebookTest, ConfirmPageIsAFormCarryingTheCodeFromTheLink) {
    // No login was started here, so the page shows a code without checking that it exists. It is
    // normalized on the way: bcdf-ghjk becomes BCDFGHJK in the input field.
    auto result = client_.get("/graph/device?user_code=bcdf-ghjk");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(result->body.find("<form method=\"post\">"), std::string::npos);
    EXPECT_NE(result->body.find("value=\"BCDFGHJK\""), std::string::npos);
}

TEST_F(DevFacebookTest, MeNamesTheTokensOwnerWithAStableId) {
    const std::string token = logIn("Holly Berry");
    ASSERT_FALSE(token.empty());
    // The same answer is expected with a version in the path, as clients of the real Graph send
    // it.
    for (const char* path : {"/graph/me", "/graph/v2.6/me"}) {
        auto answer = json(client_.get(path, test::Params{{"fields", "id,name"}, {"access_token", token}}, {}));
        EXPECT_STREQ(answer["name"].GetString(), "Holly Berry") << path;
        EXPECT_EQ(answer["id"].GetString(), DevFacebook::idForName("Holly Berry")) << path;
    }
    // A user can be read by id as well as through "me", with the same kind of token.
    auto byId =
        json(client_.get("/graph/" + DevFacebook::idForName("Holly Berry"), test::Params{{"access_token", token}}, {}));
    EXPECT_STREQ(byId["name"].GetString(), "Holly Berry");
}

TEST_F(DevFacebookTest, IdsAreDecimalSixteenDigitsAndDifferPerName) {
    const std::string holly = DevFacebook::idForName("Holly");
    EXPECT_EQ(holly.size(), 16u);
    EXPECT_TRUE(std::all_of(holly.begin(), holly.end(), ::isdigit));
    EXPECT_EQ(holly, DevFacebook::idForName("Holly"));
    // The id comes from the name alone: the same name gives the same id without any login, and a
    // different one gives another.
    EXPECT_NE(holly, DevFacebook::idForName("Ivy"));
}

TEST_F(DevFacebookTest, GraphPathsRefuseABadOrExpiredToken) {
    const std::string token = logIn("Holly");
    const std::string id = DevFacebook::idForName("Holly");
    // The token is now one second past its 3600, so the last of the three tokens below is a real
    // one that ran out, next to one never issued and an empty one.
    now_ += 3601s;
    for (const std::string& used : {std::string("made-up"), std::string(), token}) {
        for (const std::string& path : {std::string("/graph/me"), std::string("/graph/me/friends"), "/graph/" + id}) {
            auto result = client_.get(path, test::Params{{"access_token", used}}, {});
            auto answer = json(result);
            EXPECT_EQ(result->status, 400) << path;
            EXPECT_EQ(answer["error"]["code"].GetInt(), 190) << path;
        }
    }
}

TEST_F(DevFacebookTest, EveryOtherDevelopmentUserIsAFriend) {
    const std::string holly = logIn("Holly");
    logIn("Ivy");
    logIn("Jack Frost");
    auto answer = json(client_.get("/graph/me/friends", test::Params{{"access_token", holly}}, {}));
    ASSERT_TRUE(answer["data"].IsArray());
    std::vector<std::string> names;
    for (const auto& user : answer["data"].GetArray()) {
        names.push_back(user["name"].GetString());
        EXPECT_EQ(user["id"].GetString(), DevFacebook::idForName(user["name"].GetString()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ivy", "Jack Frost"}));
    // The total counts the friends without the asker, matching the length of the list.
    EXPECT_EQ(answer["summary"]["total_count"].GetInt(), 2);
}

struct PngPicture {
    png_uint_32 width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Rows are packed without padding, three bytes to a pixel: in a picture 64 wide, (32, 24)
    // starts at byte (24 * 64 + 32) * 3 = 4704. Nothing is checked, so x and y must lie inside the
    // picture. The pointer refers into rgb.
    unsigned char* at(png_uint_32 x, png_uint_32 y) { return &rgb[(y * width + x) * 3]; }
};

// Unreadable bytes give a picture of 0 by 0, because the size is filled in only after the pixels
// were read. Callers compare the size before they look at pixels.
PngPicture decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngPicture picture;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
    // The format has to be set after the header was read, which fills in the file's own, and
    // before PNG_IMAGE_SIZE, which depends on it. A 64 by 48 picture then needs 64 * 3 * 48 = 9216
    // bytes.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 tells libpng that rows follow each other without gaps, which is the layout
    // at() counts on.
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

TEST_F(DevFacebookTest, PicturesAreDiscsWithTheInitialAtTheAskedSize) {
    logIn("Holly");
    auto result = client_.get("/graph/" + DevFacebook::idForName("Holly") + "/picture?width=64&height=48");
    ASSERT_TRUE(result);
    EXPECT_EQ(result.header("Content-Type"), "image/png");
    auto picture = decodePng(result->body);
    // The size checks are assertions that end the test, since reading pixels of a smaller picture
    // would run past the buffer.
    ASSERT_EQ(picture.width, 64u);
    ASSERT_EQ(picture.height, 48u);
    // The corner is night sky; the middle of an H's crossbar is snow white.
    EXPECT_EQ(picture.at(0, 0)[0], 0x0b);
    EXPECT_EQ(picture.at(0, 0)[2], 0x3a);
    // (32, 24) is the centre of a 64 by 48 picture.
    EXPECT_EQ(picture.at(32, 24)[0], 0xff);
    EXPECT_EQ(picture.at(32, 24)[1], 0xff);
    // Left of the crossbar, between the H's legs, is the disc.
    EXPECT_NE(picture.at(32, 18)[0], 0xff);
    // Row 18 is six rows above the centre. Red is not that of the letter and blue is not that of
    // the sky, which leaves the disc as the third colour.
    EXPECT_NE(picture.at(32, 18)[2], 0x3a);
}

TEST_F(DevFacebookTest, PictureSizesAreCapped) {
    // Nobody logged in with the id 1234, yet a picture still comes back. The width is cut from
    // 100000 to 512.
    auto result = client_.get("/graph/1234/picture?width=100000&height=-5");
    ASSERT_TRUE(result);
    auto picture = decodePng(result->body);
    EXPECT_EQ(picture.width, 512u);
    EXPECT_EQ(picture.height, 100u);  // not a number: the default side
}

}  // namespace
}  // namespace server
