// A real server process against one client at a time that tries to get more than a player may:
// several sessions of one player under other spellings of its id, and a flood of scores meant
// to make the server shout at every listener. A good player is served throughout, and the
// server's memory stays within its budget.
#include <fstream>
#include <string>
#include <vector>

#include "../../support/server_process.h"
#include "../storage/test_database.h"
#include "game/game_store.h"
#include "socket_test_support.h"

namespace socket_test {
namespace {

using namespace std::chrono_literals;

// Resident memory of a process in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

Bytes scoreRequest(const std::string& player, int32_t round, int64_t seconds)
{
    base::Data record;
    record.writeUTF(player);
    record.writeUTF("");
    record.writeUTF(player);
    record.writeInt32(round);
    record.writeLong64(seconds);
    base::Data payload;
    payload.writeUTF(player);
    payload.writeInt32(9);
    payload.writeInt32(record.getLenght());
    payload.writeBytes(record.getRaw(), record.getLenght());
    return bytesOf(payload);
}

class SocketAttack : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = database.connect();
        std::string error;
        ASSERT_TRUE(db->migrate(server::GameStore::migrations(), error)) << error;
        ASSERT_TRUE(server.start(error)) << error;
    }

    // A player with a live ticket, as get_user_by_fb would have made them.
    std::pair<std::string, std::string> player(int n)
    {
        server::GameStore store(*db, server::systemSeconds);
        const auto made = store.playerForFacebook({"fb" + std::to_string(n), "Player " + std::to_string(n)});
        const auto ticket = made ? store.issueTicket(made->id) : std::nullopt;
        EXPECT_TRUE(ticket);
        return {made ? std::to_string(made->id) : "", ticket.value_or("")};
    }

    // A logged-in player's ping comes back in time.
    static bool served(RawClient& client)
    {
        client.send(2);
        return client.receiveCommand(2, 2s).has_value();
    }

    server::testing::TestDatabase database{server::DatabaseKind::SQLite};
    std::unique_ptr<server::Database> db;
    test_support::ServerProcess server{{{"--database", database.url()}, {"game"}, true}};
};

TEST_F(SocketAttack, OtherSpellingsOfAPlayersIdGetNoSessionOfTheirOwn)
{
    const auto [id, ticket] = player(1);
    const auto [goodId, goodTicket] = player(2);
    RawClient good(server.port("game"));
    ASSERT_EQ(good.login(goodId, goodTicket), 1);
    RawClient real(server.port("game"));
    ASSERT_EQ(real.login(id, ticket), 1);
    for (const std::string& alias : {"0" + id, "00" + id, "+" + id, id + " "}) {
        RawClient aliased(server.port("game"));
        EXPECT_EQ(aliased.login(alias, ticket), 3) << alias;
        EXPECT_TRUE(served(good)) << alias;
    }
    EXPECT_TRUE(served(real)) << "the one real session was never pushed off";
}

TEST_F(SocketAttack, AScoreFloodReachesTheListenersAFewTimesAndTheServerStaysWithinItsBudget)
{
    const auto [goodId, goodTicket] = player(1);
    RawClient good(server.port("game"));
    ASSERT_EQ(good.login(goodId, goodTicket), 1);
    std::vector<std::unique_ptr<RawClient>> listeners;
    for (int n = 0; n < 40; ++n) {
        const auto [id, ticket] = player(100 + n);
        listeners.push_back(std::make_unique<RawClient>(server.port("game")));
        ASSERT_EQ(listeners.back()->login(id, ticket), 1);
    }
    const auto [flooderId, flooderTicket] = player(2);
    RawClient flooder(server.port("game"));
    ASSERT_EQ(flooder.login(flooderId, flooderTicket), 1);
    // Every one a new best, and more than the line's rate allows: it is cut off, its news capped.
    for (int64_t seconds = 3000; seconds > 2500; --seconds) flooder.send(17, scoreRequest(flooderId, 4, seconds));
    EXPECT_TRUE(served(good));
    int news = 0;
    while (listeners.front()->receiveCommand(17, 300ms)) ++news;
    EXPECT_GE(news, 1);
    EXPECT_LE(news, 3) << "a few new bests a minute per player are told, however many are sent";
    EXPECT_TRUE(served(good));
    EXPECT_LT(residentKiB(server.pid()), 512 * 1024);
}

} // namespace
} // namespace socket_test
