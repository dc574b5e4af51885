#pragma once
// The embedded back end: one SQLite file in the data directory, in WAL mode so that readers on
// other threads' connections never wait for a writer.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/database.h"
#include "storage/local_notifications.h"
#include "storage/transaction_scope.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteDatabase final : public Database {
public:
    // Opens (creating when missing) the file at path. Null with error on failure.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::string& error);
    ~SqliteDatabase() override;

    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    DatabaseKind kind() const override { return DatabaseKind::SQLite; }
    SqlResult query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    bool transaction(const std::function<bool()>& body) override;
    bool migrate(const std::vector<Migration>& steps, std::string& error) override;
    bool notify(const std::string& channel, const std::string& payload) override;
    bool listen(const std::string& channel,
                std::function<void(const std::string& payload)> handler) override;
    int poll(int timeoutMs) override;

private:
    SqliteDatabase(sqlite3* connection, std::string notificationGroup);

    sqlite3_stmt* prepared(std::string_view sql, std::string& error);
    bool execute(const char* script, std::string& error);
    bool finishTransaction(bool commit);

    sqlite3* connection_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;

    TransactionScope transactions_;

    // Like PostgreSQL, a notification sent inside a transaction leaves only when it commits.
    std::string notificationGroup_;
    std::shared_ptr<NotificationMailbox> mailbox_;
    std::vector<LocalNotification> unsent_;
    std::map<std::string, std::vector<std::function<void(const std::string&)>>> handlers_;
};

}  // namespace server
