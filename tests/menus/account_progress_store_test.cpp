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
        // A load without a session answers at once and sends nothing, so the helpers below, which
        // answer the newest request, depend on this one.
        sdk()->session = std::string("SESSION-1");
    }
    // Loads through a store, answering the request with body; null when nothing came back.
    std::unique_ptr<base::Dictionary> loadAnswered(const std::string& body)
    {
        // The store lives only for this call, but the dictionary is handed over by ownership and
        // outlasts it.
        AccountProgressStore store;
        return loadAnswered(store, body);
    }
    // A status of 0 drops the line instead of answering.
    std::unique_ptr<base::Dictionary> loadAnswered(AccountProgressStore& store, const std::string& body,
                                                   long status = 200)
    {
        std::unique_ptr<base::Dictionary> loaded;
        // The callback writes to a local variable by reference. That works because the fake
        // delivers the answer inside respond, before this function returns.
        store.load([&](std::unique_ptr<base::Dictionary> p) { loaded = std::move(p); });
        // Picks the newest request. The load must have sent one: with none, the unsigned
        // subtraction would wrap round to a huge index.
        const size_t index = sentCount() - 1;
        if (status == 0) EXPECT_TRUE(http->respondFail(index, "Connection reset by peer"));
        else EXPECT_TRUE(http->respond(index, status, body));
        return loaded;
    }
};

// A round trip: what one store uploads is served back to another, which must read the same values.
TEST_F(AccountProgressStoreTest, SavedProgressComesBackFromTheAccount)
{
    base::Dictionary progress;
    progress.setIntegerForKey("ver", 3);
    progress.setIntegerForKey("unlock", 6);
    progress.setLongForKey("round_1", 3725);
    progress.setLongForKey("round_5", 61);

    // A new account: nothing saved yet, which the store must have read before it saves.
    AccountProgressStore store;
    loadAnswered(store, R"({"success":true,"data":"","meta":"ver1"})");
    store.save(progress);
    ASSERT_EQ(sentCount(), 2u);
    EXPECT_EQ(actionOf(1), "game/save-progress");
    EXPECT_EQ(fieldOf(1, "session"), "SESSION-1");
    EXPECT_EQ(fieldOf(1, "game_id"), account_client_support::kGameId);
    EXPECT_EQ(fieldOf(1, "meta"), "ver1");
    const std::string data = fieldOf(1, "data");
    EXPECT_EQ(data, AccountProgressStore::encodeProgress(progress));
    // The size in the log is that of the encoded text, not of the number of entries.
    EXPECT_TRUE(logged("Save data with " + std::to_string(data.size()) + " lenght"));
    answer(1, R"({"success":true})");

    auto loaded = loadAnswered(R"({"success":true,"data":")" + data + R"(","meta":"ver1"})");
    ASSERT_EQ(sentCount(), 3u);
    EXPECT_EQ(actionOf(2), "game/get-progress");
    EXPECT_EQ(fieldOf(2, "session"), "SESSION-1");
    EXPECT_EQ(fieldOf(2, "send_data"), "True");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getIntegerForKey("unlock", -1), 6);
    EXPECT_EQ(loaded->getIntegerForKey("ver", -1), 3);
    // The fallback of -1 differs from every saved value, so a missing key cannot pass for a match.
    EXPECT_EQ(loaded->getLongForKey("round_1", -1), 3725);
    EXPECT_EQ(loaded->getLongForKey("round_5", -1), 61);
    EXPECT_TRUE(logged("load data with " + std::to_string(data.size())));
}

// A fetch that failed, dropped or came back garbled shows empty progress, but the account's real
// progress must survive it: nothing is uploaded over it, and the player is told. Only an account
// that has no progress yet (an empty "data") may be saved to.
TEST_F(AccountProgressStoreTest, AnAnswerThatCannotBeUsedGivesEmptyProgressAndIsNeverSavedOver)
{
    base::Dictionary some;
    some.setIntegerForKey("unlock", 4);
    const std::string data = AccountProgressStore::encodeProgress(some);
    // The flag savesAfter is true for the last case alone, where the service answered properly and
    // the account is simply empty. That case has no log text to look for.
    const struct {
        const char* what;
        std::string body;
        long status;
        const char* logPart;
        bool savesAfter;
    } cases[] = {
        {"not JSON", "Service Unavailable", 200, "HasParseError(1)", false},
        {"transport failure reads as an empty text", "", 200, "HasParseError(1)", false},
        {"answer 500", R"({"success":true,"data":")" + data + R"(","meta":"ver1"})", 500, "could not be read", false},
        {"dropped line", "", 0, "could not be read", false},
        {"refused by the service", R"({"success":false,"message":"Session expired"})", 200, "could not be read", false},
        {"no meta", R"({"success":true,"data":")" + data + R"("})", 200, "HasParseError(2)", false},
        {"no data", R"({"success":true,"meta":"ver1"})", 200, "HasParseError(2)", false},
        {"not an object", R"(["data","meta"])", 200, "HasParseError(2)", false},
        {"another layout", R"({"success":true,"data":")" + data + R"(","meta":"ver2"})", 200, "another layout", false},
        {"empty meta", R"({"success":true,"data":")" + data + R"(","meta":""})", 200, "another layout", false},
        {"data that is not Base64", R"({"success":true,"data":"***","meta":"ver1"})", 200, "not Base64", false},
        {"Base64 that is not a dictionary", R"({"success":true,"data":"AAECAwQ=","meta":"ver1"})", 200,
         "not a dictionary", false},
        {"an account that never saved", R"({"success":true,"data":"","meta":"ver1"})", 200, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        // Each case gets a new store, because whether a store may save depends on what it has read
        // before.
        AccountProgressStore store;
        auto loaded = loadAnswered(store, c.body, c.status);
        ASSERT_NE(loaded, nullptr);
        // Adding up the three counts shows in one check that no entry of these kinds came through.
        EXPECT_EQ(loaded->getIntegerCount() + loaded->getLongCount() + loaded->getStringCount(), 0u);
        if (c.logPart) {
            EXPECT_TRUE(loggedContaining(c.logPart)) << c.logPart;
        }
        EXPECT_EQ(loggedContaining("Your progress could not be loaded from your account"), !c.savesAfter);

        const size_t before = sentCount();
        store.save(*loaded);
        // A save is expected to add one request or none, so the count before it is the base: with
        // 5 sent, it must be 6 for the empty account and 5 for the others.
        EXPECT_EQ(sentCount(), before + (c.savesAfter ? 1 : 0)) << "an upload over progress that did not read";
        if (!c.savesAfter) {
            EXPECT_TRUE(loggedContaining("not saved over progress that could not be read"));
        }
    }
}

TEST_F(AccountProgressStoreTest, NothingIsSavedBeforeAFetchHasRead)
{
    AccountProgressStore store;
    base::Dictionary progress;
    progress.setIntegerForKey("unlock", 0);
    // No load has been made, so the store cannot know whether the account already holds progress,
    // and it must keep this save back.
    store.save(progress);
    EXPECT_EQ(sentCount(), 0u);
    EXPECT_FALSE(store.hasRead());
}

TEST_F(AccountProgressStoreTest, ADeeplyNestedAnswerIsRefusedWithoutExhaustingTheStack)
{
    // Two million opening brackets, 2097152 bytes in all. A parser that calls itself for each
    // level would run out of stack long before the end.
    const std::string deep = std::string(2 * 1024 * 1024, '[');
    // This one is well formed: nine arrays inside one object, ten levels in all. It is refused
    // with the same code as broken JSON, so the depth itself is limited.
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
    // Goes through every line logged during the load, because the encoded progress must not turn
    // up in any of them, even as part of a longer text.
    for (const auto& line : logLines) EXPECT_EQ(line.find(data), std::string::npos) << line;
    EXPECT_TRUE(logged("AccountProgressStore: progress answer of " + std::to_string(body.size()) + " bytes"));
}

TEST_F(AccountProgressStoreTest, TheBusyIndicatorIsUpUntilTheAnswerEvenForAStoreThatHasGone)
{
    int calls = 0;
    auto store = std::make_unique<AccountProgressStore>();
    store->load([&](std::unique_ptr<base::Dictionary>) { ++calls; });
    EXPECT_EQ(controller->getCountLoading(), 1);
    // The store is destroyed while its request is still open. The answer must not reach the
    // callback, yet it still has to lower the busy count, which would otherwise stay at 1 for
    // good.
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
    // The callback runs inside load itself here, with an empty dictionary and not a null pointer,
    // so callers need no special case for playing without a session.
    store.load([&](std::unique_ptr<base::Dictionary> p) { loaded = std::move(p); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(sentCount(), 0u);
    EXPECT_EQ(controller->getCountLoading(), 0);
}

} // namespace
