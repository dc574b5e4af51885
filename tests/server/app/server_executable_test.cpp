// The executable as scripts and tests meet it: the listening lines, the exit statuses, the
// data directory it makes, the clean stop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/server_process.h"

namespace {

int exitStatusOf(const std::string& arguments) {
    const std::string command = std::string(std::getenv("NORRIK_SERVER_BIN")) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServerExecutable, HelpEndsWellAndBadOptionsEndWithStatusTwo) {
    ASSERT_NE(std::getenv("NORRIK_SERVER_BIN"), nullptr);
    EXPECT_EQ(exitStatusOf("--help"), 0);
    EXPECT_EQ(exitStatusOf("--data-dir /nonexistent/x --bogus"), 2);
    EXPECT_EQ(exitStatusOf("--http-port 80"), 2);
    EXPECT_EQ(exitStatusOf("--data-dir d --game-port 70000"), 2);
}

TEST(ServerExecutable, AnnouncesItsPortsAndStopsCleanlyOnSigterm) {
    test_support::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    EXPECT_GT(server.port("http"), 0);
    EXPECT_TRUE(server.stop());
    EXPECT_FALSE(server.running());
}

TEST(ServerExecutable, CreatesAMissingDataDirectory) {
    test_support::ServerProcess holder;  // only lends its temporary directory
    const std::string nested = holder.dataDir() + "/studio/norrik";
    test_support::ServerProcess server({{"--data-dir", nested}, {"http"}});
    std::string error;
    const mode_t before = ::umask(022);
    const bool started = server.start(error);
    ::umask(before);
    ASSERT_TRUE(started) << error;
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(std::filesystem::status(nested).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(nested + "/norrik.db").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(server.stop());
}

TEST(ServerExecutable, RestartsOnTheSameDataDirectoryAndPorts) {
    test_support::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const int game = server.port("game");
    const int http = server.port("http");
    ASSERT_TRUE(server.restart(error)) << error;
    EXPECT_EQ(server.port("game"), game);
    EXPECT_EQ(server.port("http"), http);
    EXPECT_TRUE(server.stop());
}

}  // namespace
