// Round progress kept with the account service: loading, saving and answers that cannot be used.
#include "menus/account_progress_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account_test_support.h"
#include "data/dictionary.h"

namespace {

class AccountProgressStoreTest : public account_support::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        sdk()->session = std::string("SESSION-1");
    }
    // Loads through a store, answering the request with body; null when nothing came back.
    std::unique_ptr<base::Dictionary> loadAnswered(const std::string& body)
    {
        AccountProgressStore store;
        std::unique_ptr<base::Dictionary> loaded;
        store.load([&](std::unique_ptr<base::Dictionary> p) { loaded = std::move(p); });
        const size_t index = sentCount() - 1;
        answer(index, body);
        return loaded;
    }
};

TEST_F(AccountProgressStoreTest, SavedProgressComesBackFromTheAccount)
{
    base::Dictionary progress;
    progress.setIntegerForKey("ver", 3);
    progress.setIntegerForKey("unlock", 6);
    progress.setLongForKey("round_1", 3725);
    progress.setLongForKey("round_5", 61);

    AccountProgressStore store;
    store.save(progress);
    ASSERT_EQ(sentCount(), 1u);
    EXPECT_EQ(actionOf(0), "game/save-progress");
    EXPECT_EQ(fieldOf(0, "session"), "SESSION-1");
    EXPECT_EQ(fieldOf(0, "game_id"), account_client_support::kGameId);
    EXPECT_EQ(fieldOf(0, "meta"), "ver1");
    const std::string data = fieldOf(0, "data");
    EXPECT_EQ(data, AccountProgressStore::encodeProgress(progress));
    EXPECT_TRUE(logged("Save data with " + std::to_string(data.size()) + " lenght"));
    answer(0, R"({"success":true})");

    auto loaded = loadAnswered(R"({"success":true,"data":")" + data + R"(","meta":"ver1"})");
    ASSERT_EQ(sentCount(), 2u);
    EXPECT_EQ(actionOf(1), "game/get-progress");
    EXPECT_EQ(fieldOf(1, "session"), "SESSION-1");
    EXPECT_EQ(fieldOf(1, "send_data"), "True");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getIntegerForKey("unlock", -1), 6);
    EXPECT_EQ(loaded->getIntegerForKey("ver", -1), 3);
    EXPECT_EQ(loaded->getLongForKey("round_1", -1), 3725);
    EXPECT_EQ(loaded->getLongForKey("round_5", -1), 61);
    EXPECT_TRUE(logged("load data with " + std::to_string(data.size())));
}

TEST_F(AccountProgressStoreTest, AnAnswerThatCannotBeUsedGivesEmptyProgress)
{
    base::Dictionary some;
    some.setIntegerForKey("unlock", 4);
    const std::string data = AccountProgressStore::encodeProgress(some);
    const struct {
        const char* what;
        std::string body;
        const char* notice;
    } cases[] = {
        {"not JSON", "Service Unavailable", "HasParseError(1)"},
        {"transport failure reads as an empty text", "", "HasParseError(1)"},
        {"no meta", R"({"success":true,"data":")" + data + R"("})", "HasParseError(2)"},
        {"no data", R"({"success":true,"meta":"ver1"})", "HasParseError(2)"},
        {"not an object", R"(["data","meta"])", "HasParseError(2)"},
        {"empty data", R"({"success":true,"data":"","meta":"ver1"})", nullptr},
        {"another layout", R"({"success":true,"data":")" + data + R"(","meta":"ver2"})", nullptr},
        {"empty meta", R"({"success":true,"data":")" + data + R"(","meta":""})", nullptr},
        {"data that is not Base64", R"({"success":true,"data":"***","meta":"ver1"})", nullptr},
        {"Base64 that is not a dictionary", R"({"success":true,"data":"AAECAwQ=","meta":"ver1"})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        auto loaded = loadAnswered(c.body);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getIntegerCount() + loaded->getLongCount() + loaded->getStringCount(), 0u);
        if (c.notice) EXPECT_TRUE(logged(c.notice)) << c.notice;
        else EXPECT_FALSE(logged("HasParseError(1)") || logged("HasParseError(2)"));
    }
}

TEST_F(AccountProgressStoreTest, ADeeplyNestedAnswerIsRefusedWithoutExhaustingTheStack)
{
    const std::string deep = std::string(2 * 1024 * 1024, '[');
    const std::string nestedData = R"({"data":)" + std::string(9, '[') + std::string(9, ']') + R"(,"meta":"ver1"})";
    for (const std::string& body : {deep, nestedData}) {
        logLines.clear();
        auto loaded = loadAnswered(body);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getIntegerCount() + loaded->getLongCount() + loaded->getStringCount(), 0u);
        EXPECT_TRUE(logged("HasParseError(1)"));
    }
}

TEST_F(AccountProgressStoreTest, OnlyTheSizeOfTheProgressAnswerIsLogged)
{
    base::Dictionary some;
    some.setIntegerForKey("unlock", 4);
    const std::string data = AccountProgressStore::encodeProgress(some);
    const std::string body = R"({"success":true,"data":")" + data + R"(","meta":"ver1"})";
    logLines.clear();
    loadAnswered(body);
    for (const auto& line : logLines) EXPECT_EQ(line.find(data), std::string::npos) << line;
    EXPECT_TRUE(logged("AccountProgressStore: progress answer of " + std::to_string(body.size()) + " bytes"));
}

TEST_F(AccountProgressStoreTest, TheBusyIndicatorIsUpUntilTheAnswerEvenForAStoreThatHasGone)
{
    int calls = 0;
    auto store = std::make_unique<AccountProgressStore>();
    store->load([&](std::unique_ptr<base::Dictionary>) { ++calls; });
    EXPECT_EQ(controller->getCountLoading(), 1);
    store.reset();
    answer(0, R"({"success":true,"data":"","meta":"ver1"})");
    EXPECT_EQ(calls, 0) << "no answer reaches a store that has gone";
    EXPECT_EQ(controller->getCountLoading(), 0);
}

TEST_F(AccountProgressStoreTest, WithoutASessionTheProgressIsEmptyAtOnce)
{
    sdk()->clearSession();
    AccountProgressStore store;
    std::unique_ptr<base::Dictionary> loaded;
    store.load([&](std::unique_ptr<base::Dictionary> p) { loaded = std::move(p); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(sentCount(), 0u);
    EXPECT_EQ(controller->getCountLoading(), 0);
}

} // namespace
