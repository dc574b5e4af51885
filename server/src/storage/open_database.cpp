#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

#include "storage/database.h"
#include "storage/postgres_database.h"
#include "storage/sqlite_database.h"

namespace server {

namespace {

constexpr std::string_view kSqliteScheme = "sqlite:";
constexpr const char* kDefaultSqliteFile = "norrik.db";

std::string sqlitePath(std::string_view rest, const std::string& dataDir) {
    if (rest.empty()) return (std::filesystem::path(dataDir) / kDefaultSqliteFile).string();
    std::filesystem::path path(rest);
    // A bare file name belongs beside the rest of the server's data.
    if (path.is_relative()) path = std::filesystem::path(dataDir) / path;
    return path.string();
}

// The file holds password hashes and e-mail addresses: the owner's alone, whatever the umask
// or an older server left. SQLite gives its -wal and -shm files the main file's mode. The file
// is opened here only to create it: closing a descriptor of a file SQLite already has open in
// this process would drop the locks its connections hold on it.
bool keepPrivate(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
    if (fd < 0 && errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0) {
        error = "cannot keep " + path + " to its owner: " + std::strerror(errno);
        return false;
    }
    for (const char* companion : {"-wal", "-shm"}) ::chmod((path + companion).c_str(), S_IRUSR | S_IWUSR);
    return true;
}

}  // namespace

std::unique_ptr<Database> openDatabase(const std::string& url, const std::string& dataDir, std::string& error) {
    const std::string_view view(url);
    if (view.empty() || view.starts_with(kSqliteScheme)) {
        const std::string path = sqlitePath(view.empty() ? view : view.substr(kSqliteScheme.size()), dataDir);
        std::error_code ignored;
        const auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty() && std::filesystem::create_directories(folder, ignored))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        if (!keepPrivate(path, error)) return nullptr;
        return SqliteDatabase::open(path, error);
    }
    if (view.starts_with("postgresql://") || view.starts_with("postgres://")) return PostgresDatabase::open(url, error);
    // The url is not repeated: a mistyped scheme may still carry a password.
    error = "unknown database kind: use sqlite:FILE or postgresql://USER@HOST/NAME";
    return nullptr;
}

}  // namespace server
