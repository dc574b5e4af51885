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

}  // namespace

std::unique_ptr<Database> openDatabase(const std::string& url, const std::string& dataDir, std::string& error) {
    const std::string_view view(url);
    if (view.empty() || view.starts_with(kSqliteScheme)) {
        const std::string path = sqlitePath(view.empty() ? view : view.substr(kSqliteScheme.size()), dataDir);
        std::error_code ignored;
        const auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
        return SqliteDatabase::open(path, error);
    }
    if (view.starts_with("postgresql://") || view.starts_with("postgres://")) return PostgresDatabase::open(url, error);
    // The url is not repeated: a mistyped scheme may still carry a password.
    error = "unknown database kind: use sqlite:FILE or postgresql://USER@HOST/NAME";
    return nullptr;
}

}  // namespace server
