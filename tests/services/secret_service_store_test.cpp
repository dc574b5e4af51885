// The remembered password in a real Secret Service: a private session bus with its own keyring
// daemon, both started for the test and stopped after it, so the player's own keyring is never
// touched. And the fall-back to memory when no Secret Service answers.
#include "services/secret_service_store.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../support/log_lines.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t countContaining(const test_support::LogLines& logs, const std::string& text)
{
    return static_cast<size_t>(std::count_if(logs.lines().begin(), logs.lines().end(),
                                             [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// A child process with a pipe to its stdin and one from its stdout.
struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

// Starts a program found on the PATH, with both pipe ends in the result owned by the caller until
// stop(). Each side closes the ends it doesn't use, since a leftover write end would keep the
// reader from seeing the end of input. A failed pipe gives a Child with pid -1, and a failed fork
// gives that pid too.
Child spawn(const std::vector<std::string>& argv)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp() fails. _exit() skips the exit handlers and buffered output
        // copied from the test process. The parent has a valid pid even so, and notices the
        // failure only by the missing output.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    return {pid, in[1], out[0]};
}

void stop(Child& child)
{
    if (child.input >= 0) close(child.input);
    if (child.output >= 0) close(child.output);
    // The guard matters: kill() with pid -1 would signal every process the user may signal.
    // Waiting reaps the child and makes sure it has ended before the caller deletes its files.
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        waitpid(child.pid, nullptr, 0);
    }
    // Back to the -1 defaults, so a second stop() neither closes a reused descriptor nor signals a
    // reused pid.
    child = {};
}

// Blocks until a newline, the end of the output or a read error. Reading single bytes leaves
// whatever follows the newline in the pipe; a child that exits silently gives an empty string.
std::string readLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

bool anyFileHolds(const fs::path& folder, const std::string& text)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

// Environment variables set for one test and put back afterwards.
class ScopedEnv {
public:
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before setenv() can invalidate the pointer. An empty optional
        // means the variable was not set, which differs from set but empty.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Newest first, so that the oldest value wins when a name was changed twice: from a to b
        // to c, this restores b and then a.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// GoogleTest calls TearDown() even after a fatal failure in SetUp(), so a half-started fixture is
// cleaned up too: a Child that was never spawned holds only -1, which stop() skips. The
// environment goes back later, when env_ is destroyed.
class PrivateSecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("norrik-keyring-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "data");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(root_ / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << (root_ / "run").string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
               "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
        // Without forking, the daemon stays the process that stop() signals. It prints its address
        // on descriptor 1, which spawn() has tied to the output pipe.
        bus_ = spawn({"dbus-daemon", "--config-file=" + (root_ / "bus.conf").string(), "--nofork", "--print-address=1"});
        ASSERT_GT(bus_.pid, 0);
        const std::string address = readLine(bus_.output);
        ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";

        // Set before the keyring daemon is spawned, because it inherits them: they lead it to the
        // private bus and keep its files below root_.
        env_.set("DBUS_SESSION_BUS_ADDRESS", address);
        env_.set("XDG_RUNTIME_DIR", (root_ / "run").string());
        env_.set("XDG_DATA_HOME", (root_ / "data").string());
        env_.set("HOME", root_.string());
        keyring_ = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"});
        ASSERT_GT(keyring_.pid, 0);
        // The keyring's own password, read once from its input.
        ASSERT_EQ(write(keyring_.input, "keyring", 7), 7);
        // The password carries no newline, so closing the pipe is what marks its end. The -1 keeps
        // stop() from closing the same number again.
        close(keyring_.input);
        keyring_.input = -1;
        ASSERT_TRUE(waitForSecretService(address)) << "the keyring daemon never took its name on the bus";
    }
    void TearDown() override
    {
        // The keyring goes first, as a client of the bus, and the folder last, when neither
        // process can write to it any more.
        stop(keyring_);
        stop(bus_);
        fs::remove_all(root_);
    }

    // Asks the bus itself, about every 50 ms, whether the name has an owner. A failed call counts
    // as not yet. The 10 seconds are checked between calls of up to one second each, so giving up
    // can take slightly longer.
    static bool waitForSecretService(const std::string& address)
    {
        GError* error = nullptr;
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection) {
            g_error_free(error);
            return false;
        }
        bool owned = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!owned && std::chrono::steady_clock::now() < deadline) {
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000,
                nullptr, nullptr);
            if (reply) {
                // The "b" format writes a gboolean, which is an int and wider than a bool.
                gboolean has = FALSE;
                g_variant_get(reply, "(b)", &has);
                g_variant_unref(reply);
                owned = has;
            }
            if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        g_object_unref(connection);
        return owned;
    }

    fs::path root_;
    Child bus_;
    Child keyring_;
    ScopedEnv env_;
};

TEST_F(PrivateSecretServiceTest, KeepsThePasswordInTheKeyringAcrossStores)
{
    {
        SecretServiceCredentialStore store;
        EXPECT_FALSE(store.load("pass").has_value());
        ASSERT_TRUE(store.save("pass", "Sleigh-Bells-42"));
        ASSERT_TRUE(store.save("pass", "Holly-Jolly-7"));
        EXPECT_TRUE(store.usesSecretService());
    }
    // The first store ended with its scope, so this one has to find the value outside that object,
    // and it must be the second save that replaced the first.
    SecretServiceCredentialStore again;
    EXPECT_EQ(again.load("pass").value_or(""), "Holly-Jolly-7") << "a later run finds the saved secret";
    again.remove("pass");
    EXPECT_FALSE(again.load("pass").has_value());
    EXPECT_TRUE(again.usesSecretService());
    EXPECT_FALSE(anyFileHolds(root_ / "data", "Holly-Jolly-7")) << "the keyring keeps it enciphered";
}

TEST(SecretServiceFallbackTest, WithoutASecretServiceTheMemoryKeepsItAndTheLogSaysSoOnce)
{
    test_support::LogLines logs;
    ScopedEnv env;
    // A bus address where nothing listens: the desktop session is gone.
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (fs::temp_directory_path() / "norrik-no-bus").string());
    SecretServiceCredentialStore store;
    ASSERT_TRUE(store.save("pass", "Sleigh-Bells-42"));
    EXPECT_FALSE(store.usesSecretService());
    EXPECT_EQ(store.load("pass").value_or(""), "Sleigh-Bells-42");
    // Saving, asking and loading together leave a single notice, and the next check makes sure the
    // password itself appears in no log line.
    EXPECT_EQ(countContaining(logs, "no Secret Service answers"), 1u);
    EXPECT_EQ(countContaining(logs, "Sleigh-Bells-42"), 0u);
}

TEST(SecretServiceFallbackTest, WithoutAnyDesktopSessionNoBusIsAskedFor)
{
    test_support::LogLines logs;
    ScopedEnv env;
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    // Clearing the address alone is not enough: D-Bus clients may fall back to a socket named
    // "bus" in the runtime directory, so that has to point away from the real session too.
    env.set("XDG_RUNTIME_DIR", (fs::temp_directory_path() / "norrik-no-session").string());
    SecretServiceCredentialStore store;
    EXPECT_FALSE(store.usesSecretService());
    ASSERT_TRUE(store.save("pass", "x"));
    EXPECT_EQ(store.load("pass").value_or(""), "x");
    EXPECT_EQ(countContaining(logs, "no desktop session bus"), 1u);
}

} // namespace
