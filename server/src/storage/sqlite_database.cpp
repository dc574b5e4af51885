/*
 * Runs SQL on one SQLite connection and passes notifications between connections to the same file
 * within the process. query takes a statement from the cache, binds the values, steps through the
 * rows and copies them out, while execute runs whole scripts for open and migrate. Notifications
 * sent inside a transaction wait in unsent_ until finishTransaction has committed. Handlers run
 * inside poll, on the thread that calls it.
 */
#include "storage/sqlite_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "storage/migration_plan.h"
#include "storage/statement_cache_limit.h"

namespace server {

namespace {

// Long enough for a burst of writers from every worker thread to take their turns, short
// enough that a stuck writer shows up as an error instead of a hung request.
constexpr int kBusyTimeoutMs = 5000;

// Passes "SELECT 1; " with its trailing blanks; a comment behind the semicolon counts as something
// left.
bool onlySeparatorsLeft(std::string_view tail) {
    return tail.find_first_not_of("; \t\r\n") == std::string_view::npos;
}

int bindValue(sqlite3_stmt* statement, int index, const SqlValue& value) {
    return std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return sqlite3_bind_null(statement, index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(statement, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(statement, index, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // SQLITE_TRANSIENT has SQLite copy the bytes, so the value need not outlive the
                // call. The size is given, so the text does not end at a zero byte.
                return sqlite3_bind_text64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                // A null pointer would bind NULL; an empty blob is still a blob.
                if (v.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
                return sqlite3_bind_blob64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT);
            }
        },
        value);
}

// Copies the value out, because SQLite's pointers hold only until the next step or reset.
SqlValue columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The size is asked for after the text, since fetching the text may convert it and change
        // the byte count.
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        // SQLite returns a null pointer for an empty blob, so the size decides.
        return size > 0 ? Blob(bytes, bytes + size) : Blob{};
    }
    default:
        return nullptr;
    }
}

// Resets the statement for its next use however the run ended, and lets go of the values.
class StatementRun {
public:
    explicit StatementRun(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementRun() {
        // Without the reset a statement stopped halfway would keep its read lock. The reset leaves
        // the bindings in place, so they are cleared separately. Its result is ignored: it only
        // repeats the error of the last step, which query has already copied.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3_stmt* statement_;
};

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, std::string& error) {
    sqlite3* connection = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one at
    // the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(path.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
        error = "cannot open the SQLite file " + path + ": " +
                (connection ? sqlite3_errmsg(connection) : "out of memory");
        // A failed open usually still hands back a connection, which holds the message and has to
        // be closed. Closing null does nothing.
        sqlite3_close(connection);
        return nullptr;
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);

    // Connections to one file must find each other's notifications however the path was
    // spelled.
    std::error_code ignored;
    const std::string group = std::filesystem::weakly_canonical(path, ignored).string();
    // The object owns the connection from here on, so the returns below close it through the
    // destructor.
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(connection, group.empty() ? path : group));

    const auto mode = database->query("PRAGMA journal_mode=WAL");
    // SQLite answers with the mode now in force and may keep the old one without an error, so the
    // answer itself is compared.
    if (!mode || mode.rows.empty() || mode.rows[0].text(0) != "wal") {
        error = "cannot switch " + path + " to WAL: " + (mode ? "refused" : mode.error);
        return nullptr;
    }
    // Unlike WAL, which is recorded in the file, both settings belong to the connection and must
    // be made at every open.
    if (!database->execute("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", error)) return nullptr;
    return database;
}

// The mailbox joins with the member, as the parameter has been moved from by then. This relies on
// notificationGroup_ being declared before mailbox_.
SqliteDatabase::SqliteDatabase(sqlite3* connection, std::string notificationGroup)
    : connection_(connection),
      notificationGroup_(std::move(notificationGroup)),
      mailbox_(LocalNotificationHub::instance().join(notificationGroup_)) {}

SqliteDatabase::~SqliteDatabase() {
    // Statements go first: sqlite3_close refuses a connection that still has some and would leave
    // it open.
    for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(connection_);
}

// The cache owns the statement returned, so callers must not finalize it, and it holds only until
// a later call empties the cache.
sqlite3_stmt* SqliteDatabase::prepared(std::string_view sql, std::string& error) {
    if (auto cached = statements_.find(sql); cached != statements_.end()) return cached->second;

    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(connection_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, &tail) != SQLITE_OK) {
        error = sqlite3_errmsg(connection_);
        return nullptr;
    }
    // SQLite reports success with no statement when the text is blank or only a comment.
    if (!statement) {
        error = "empty statement";
        return nullptr;
    }
    // A second statement would silently never run; schema scripts go through migrate.
    if (!onlySeparatorsLeft(sql.substr(static_cast<std::size_t>(tail - sql.data())))) {
        sqlite3_finalize(statement);
        error = "one statement at a time";
        return nullptr;
    }
    // The whole cache is dropped at the limit. query is done with its statement before it returns,
    // so none is in the middle of a run here, and the new one is added afterwards and survives.
    if (statements_.size() >= kStatementCacheLimit) {
        for (auto& [text, kept] : statements_) sqlite3_finalize(kept);
        statements_.clear();
    }
    statements_.emplace(std::string(sql), statement);
    return statement;
}

SqlResult SqliteDatabase::query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    SqlResult result;
    // Failures in query leave through here, so that transactions_ hears of them even when the body
    // ignores the result. Rows read before a failing step stay in the result beside the error.
    const auto fail = [&](std::string message) {
        result.error = std::move(message);
        transactions_.markFailed();
        return result;
    };

    sqlite3_stmt* statement = prepared(sql, result.error);
    if (!statement) return fail(result.error);
    StatementRun run(statement);

    const int expected = sqlite3_bind_parameter_count(statement);
    // SQLite would treat a missing value as NULL without complaint. Two question marks and one
    // value give "the statement takes 2 values, 1 given".
    if (expected != static_cast<int>(parameters.size())) {
        return fail("the statement takes " + std::to_string(expected) + " values, " +
                    std::to_string(parameters.size()) + " given");
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // SQLite numbers its parameters from one.
        if (bindValue(statement, static_cast<int>(i) + 1, parameters[i]) != SQLITE_OK) {
            return fail(sqlite3_errmsg(connection_));
        }
    }

    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) return fail(sqlite3_errmsg(connection_));
        // Counted after the step: a schema change by another connection prepares the
        // statement again inside it, and "SELECT *" may then have more columns.
        const int columns = sqlite3_column_count(statement);
        SqlRow row;
        row.columns.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) row.columns.push_back(columnValue(statement, column));
        result.rows.push_back(std::move(row));
    }
    // The connection's change counter still holds the last write's count after a read.
    result.changedRows = sqlite3_stmt_readonly(statement) ? 0 : sqlite3_changes64(connection_);
    result.ok = true;
    return result;
}

// Runs every statement of the script up to the first error and drops any rows. Unlike query it
// does not mark the transaction as failed; the caller has to act on the false.
bool SqliteDatabase::execute(const char* script, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(connection_, script, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(connection_);
    // The message was allocated by SQLite and must be released by it; null is allowed.
    sqlite3_free(message);
    return false;
}

bool SqliteDatabase::transaction(const std::function<bool()>& body) {
    // Taking the write lock up front: a transaction that reads first and writes later could
    // otherwise meet another writer and fail without the busy time-out ever waiting.
    return transactions_.run(
        body, [this] { return query("BEGIN IMMEDIATE").ok; }, [this](bool commit) { return finishTransaction(commit); });
}

bool SqliteDatabase::finishTransaction(bool commit) {
    // A failed COMMIT can leave the transaction open, so it turns into a rollback and the caller
    // gets false.
    if (commit && !query("COMMIT")) commit = false;
    if (!commit) query("ROLLBACK");

    std::vector<LocalNotification> unsent;
    // Emptied on both paths, so notifications of a rolled back transaction cannot leave with the
    // next one. Publishing comes after the COMMIT, when other connections can already read the new
    // rows.
    unsent.swap(unsent_);
    if (commit) {
        for (const auto& notification : unsent) LocalNotificationHub::instance().publish(notificationGroup_, notification);
    }
    return commit;
}

bool SqliteDatabase::migrate(const std::vector<Migration>& steps, std::string& error) {
    // Cleared because an empty error below means that the steps gave no reason, as when only the
    // COMMIT failed.
    error.clear();
    const bool applied = transaction([&] {
        // Scripts go through execute because query takes one statement at a time. One transaction
        // spans all steps, so a failure undoes the earlier ones too.
        return applyMigrations(*this, steps, [this](const std::string& script, std::string& why) {
            return execute(script.c_str(), why);
        }, error);
    });
    if (!applied && error.empty()) error = "the migration transaction did not commit";
    return applied;
}

bool SqliteDatabase::notify(const std::string& channel, const std::string& payload) {
    LocalNotification notification{channel, payload};
    if (transactions_.inside()) {
        unsent_.push_back(std::move(notification));
    } else {
        LocalNotificationHub::instance().publish(notificationGroup_, notification);
    }
    return true;
}

bool SqliteDatabase::listen(const std::string& channel, std::function<void(const std::string& payload)> handler) {
    mailbox_->subscribe(channel);
    // Handlers add up: a second listen on a channel keeps the first handler, and both are called
    // in the order they were added.
    handlers_[channel].push_back(std::move(handler));
    return true;
}

int SqliteDatabase::poll(int timeoutMs) {
    int delivered = 0;
    for (const auto& notification : mailbox_->take(timeoutMs)) {
        const auto found = handlers_.find(notification.channel);
        // Nothing listens here for this channel, so the notification is dropped and not counted.
        if (found == handlers_.end()) continue;
        // A handler may listen to more channels while it runs.
        const auto handlers = found->second;
        for (const auto& handler : handlers) handler(notification.payload);
        // Counts notifications, not calls: one that reaches two handlers adds 1.
        ++delivered;
    }
    return delivered;
}

}  // namespace server
