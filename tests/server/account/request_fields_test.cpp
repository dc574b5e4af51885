// The account service's request fields, from forms and from JSON.
#include "account/request_fields.h"

#include <gtest/gtest.h>

#include <vector>

namespace server {
namespace {

TEST(FormFields, DecodesWhatTheGamesFormEncodes) {
    const auto fields = formFields("username=holly%26ivy%3D1&password=a+b%2Bc&game_id=x&empty=&bare");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("username"), "holly&ivy=1");
    EXPECT_EQ(fields->at("password"), "a b+c");
    EXPECT_EQ(fields->at("empty"), "");
    EXPECT_EQ(fields->at("bare"), "");
}

TEST(FormFields, TheFirstOfTwiceGivenFieldsCounts) {
    EXPECT_EQ(formFields("session=first&session=second")->at("session"), "first");
}

TEST(FormFields, BrokenEscapesAreRefused) {
    for (const char* body : {"a=%", "a=%4", "a=%zz", "%g1=b"}) EXPECT_FALSE(formFields(body)) << body;
}

TEST(JsonFields, TakesTheTopObjectsPlainValues) {
    const auto fields = jsonFields(R"({"username":"holly","gender":null,"send_data":true,"n":12.5,"x":{"y":"z"}})");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("username"), "holly");
    EXPECT_EQ(fields->at("gender"), "");
    EXPECT_EQ(fields->at("send_data"), "true");
    EXPECT_EQ(fields->at("n"), "12.5");
    EXPECT_FALSE(fields->contains("x"));
    EXPECT_FALSE(fields->contains("y"));
}

TEST(JsonFields, RefusesWhatIsNotOneObject) {
    for (const char* body : {"", "[]", "\"holly\"", "{\"a\":1} {}", "{\"a\":1", "{\"a\":\"\xff\"}"})
        EXPECT_FALSE(jsonFields(body)) << body;
}

TEST(JsonFields, ACharacterCutOffAtTheEndIsRefusedWithoutReadingPastTheBody)
{
    // Held in a buffer of its own size, so a reader running past the end is caught by ASan.
    for (const char* cut : {"{\"a\":\"\xe2", "{\"a\":\"\xf0\x9f", "{\"\xc3", "{\"a\":\"x\xe2\x9d"}) {
        const std::string body(cut);
        std::vector<char> exact(body.begin(), body.end());
        EXPECT_FALSE(jsonFields(std::string(exact.data(), exact.size()))) << body;
    }
    EXPECT_TRUE(jsonFields("{\"a\":\"\xe2\x9d\x84\"}"));
}

TEST(JsonFields, DeepNestingIsRefusedWithoutRecursion) {
    // Far deeper than any stack would survive if the parser recursed.
    const std::string deep = "{\"a\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    EXPECT_FALSE(jsonFields(deep));
    std::string allowed = "{\"a\":" + std::string(kDeepestJson - 1, '[') + std::string(kDeepestJson - 1, ']') + "}";
    EXPECT_TRUE(jsonFields(allowed));
    std::string tooDeep = "{\"a\":" + std::string(kDeepestJson, '[') + std::string(kDeepestJson, ']') + "}";
    EXPECT_FALSE(jsonFields(tooDeep));
}

TEST(RequestFields, ChoosesTheReaderByContentType) {
    EXPECT_EQ(requestFields("application/x-www-form-urlencoded", "a=1")->at("a"), "1");
    EXPECT_EQ(requestFields("", "a=1")->at("a"), "1");
    EXPECT_EQ(requestFields("application/json; charset=utf-8", R"({"a":"1"})")->at("a"), "1");
    EXPECT_FALSE(requestFields("multipart/form-data; boundary=x", "a=1"));
}

}  // namespace
}  // namespace server
