// The desktop's answers to the bridge: the device id and its backup, and the best times it keeps
// and shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../data/test_support.h"
#include "app/desktop_platform_side.h"
#include "core/native_bridge.h"

namespace {

// A game end of the bridge wired to the desktop side, keeping the device ids it is answered.
class DesktopSideTest : public test_support::WritableDirTest {
protected:
    void SetUp() override
    {
        WritableDirTest::SetUp();
        // The two are wired both ways: the bridge passes requests to the desktop side, which
        // answers through the bridge it was constructed with.
        bridge.setPlatformSide(&desktop);
        bridge.addHandler("Test", "respond_get_device_id",
                          [this](engine::Ref*, const BridgeParameters* parameters) {
                              // A missing id is recorded as a marker text, so a test fails on a
                              // readable value instead of an exception out of the handler.
                              answers.push_back(parameters && parameters->count("Device_ID")
                                                    ? parameters->at("Device_ID")
                                                    : std::string("<no Device_ID>"));
                          },
                          nullptr);
    }
    void send(const std::string& name, const BridgeParameters* parameters = nullptr)
    {
        bridge.sendMessage(name, parameters);
    }

    // Declared before desktop, which keeps a reference to it. Members are destroyed in reverse
    // order, so the bridge outlives the side that uses it.
    NativeBridge bridge;
    DesktopPlatformSide desktop{bridge};
    std::vector<std::string> answers;
};

TEST_F(DesktopSideTest, AnswersTheSameDeviceIdOnEveryLaunch)
{
    send("request_get_device_id");
    // The answer is expected during sendMessage itself, as no frame or wait lies between the
    // request and this check.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].size(), 32u);

    // A second bridge and desktop side stand for the next launch. They share no object with the
    // first pair, so the id can reach them through the stored files alone.
    NativeBridge nextLaunch;
    DesktopPlatformSide nextDesktop(nextLaunch);
    nextLaunch.setPlatformSide(&nextDesktop);
    std::string again;
    nextLaunch.addHandler("Test", "respond_get_device_id",
                          [&](engine::Ref*, const BridgeParameters* parameters) { again = parameters->at("Device_ID"); },
                          nullptr);
    nextLaunch.sendMessage("request_get_device_id", nullptr);
    EXPECT_EQ(again, answers[0]);
}

TEST_F(DesktopSideTest, ADamagedDeviceIdIsMadeAgain)
{
    // Written before any request, so there is no backup to restore from yet and a new id has to be
    // made and stored.
    writeWhole(DesktopPlatformSide::kDeviceIdFile, "../not-an-id");
    send("request_get_device_id");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(answers[0], "../not-an-id");
    EXPECT_EQ(answers[0].size(), 32u);
    EXPECT_EQ(readWhole(DesktopPlatformSide::kDeviceIdFile), answers[0]);
}

TEST_F(DesktopSideTest, ADamagedDeviceIdComesBackFromItsBackup)
{
    send("request_get_device_id");
    ASSERT_EQ(answers.size(), 1u);
    const std::string id = answers[0];
    ASSERT_FALSE(readWhole(DesktopPlatformSide::kDeviceIdBackupFile).empty()) << "the first launch keeps a backup";

    std::string flipped = id;
    // Swaps one character for a different one and keeps the length at 32. The id still has the
    // right form, so a check of form alone would accept it.
    flipped[5] = flipped[5] == 'a' ? 'b' : 'a'; // still looks like an id
    const struct {
        const char* what;
        // An empty string and no value are different cases: the first leaves a file with no
        // content, the second no file at all.
        std::optional<std::string> firstFile; // nothing: removed
    } cases[] = {
        {"not an id", std::string("../not-an-id")},
        {"one digit changed", flipped},
        {"cut short", id.substr(0, 20)},
        {"empty", std::string()},
        {"removed", std::nullopt},
    };
    // The cases run one after another on the same files. Each must end with the id file restored,
    // which is also the starting point of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.firstFile)
            writeWhole(DesktopPlatformSide::kDeviceIdFile, *c.firstFile);
        else
            std::filesystem::remove(pathOf(DesktopPlatformSide::kDeviceIdFile));
        answers.clear();
        send("request_get_device_id");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], id) << "the local save's seed comes from this id";
        EXPECT_EQ(readWhole(DesktopPlatformSide::kDeviceIdFile), id);
    }
}

TEST_F(DesktopSideTest, ADamagedBackupIsRemadeFromAGoodId)
{
    send("request_get_device_id");
    const std::string backup = readWhole(DesktopPlatformSide::kDeviceIdBackupFile);
    // Changes the last character and keeps the length, so the size of the backup does not give the
    // damage away.
    writeWhole(DesktopPlatformSide::kDeviceIdBackupFile, backup.substr(0, backup.size() - 1) + "x");
    answers.clear();
    send("request_get_device_id");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(readWhole(DesktopPlatformSide::kDeviceIdFile), answers[0]);
    // The remade backup equals the first byte for byte, so its content must depend on the id and
    // not on when it was written.
    EXPECT_EQ(readWhole(DesktopPlatformSide::kDeviceIdBackupFile), backup);
}

TEST_F(DesktopSideTest, OpenedLeaderboardShowsTheBestTimesOfThatRound)
{
    // Sent out of order to show that the list is sorted with the shortest time first: 125 seconds
    // becomes 02:05, 140 becomes 02:20 and 300 becomes 05:00.
    for (const char* time : {"140", "125", "300"}) {
        BridgeParameters score = {{"round", "3"}, {"time", time}};
        send("submit_score", &score);
    }
    // With 10 seconds this would head the list of round 3 if rounds were mixed.
    BridgeParameters otherRound = {{"round", "4"}, {"time", "10"}};
    send("submit_score", &otherRound);

    test_support::LogLines log;
    BridgeParameters open = {{"round", "3"}};
    send("open_leaderboard", &open);
    BridgeParameters empty = {{"round", "9"}};
    send("open_leaderboard", &empty);
    EXPECT_TRUE(log.contains("Leaderboard round 3: 1. 02:05  2. 02:20  3. 05:00"));
    EXPECT_TRUE(log.contains("Leaderboard round 9: no times yet"));
}

TEST_F(DesktopSideTest, ScoresWithoutUsableNumbersAreNotKept)
{
    // In turn: no time, no round, a round that is a path and not a number, and a negative time.
    // Three of them involve round 3 or a form of it, which is why that round is opened below.
    const BridgeParameters bad[] = {
        {{"round", "3"}},
        {{"time", "5"}},
        {{"round", "../3"}, {"time", "5"}},
        {{"round", "3"}, {"time", "-5"}},
    };
    for (const auto& parameters : bad) send("submit_score", &parameters);
    test_support::LogLines log;
    BridgeParameters open = {{"round", "3"}};
    send("open_leaderboard", &open);
    EXPECT_TRUE(log.contains("Leaderboard round 3: no times yet"));
}

} // namespace
