#pragma once
// The one door to the server's storage. Every store (players, files, scores, accounts) speaks
// SQL through this interface, so the same statements run on the embedded SQLite file of a
// single server and on a PostgreSQL database that several server processes share.
//
// Statements are always prepared: values travel only as bound parameters, never pasted into
// the text. Placeholders are written `?` (SQLite's form); the PostgreSQL back end numbers
// them itself. Statements stay portable (BIGINT, TEXT, `ON CONFLICT ... DO UPDATE`,
// `INSERT ... RETURNING id`); only schema steps may differ per back end (BLOB or BYTEA,
// INTEGER PRIMARY KEY or BIGSERIAL), see Migration.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

using Blob = std::vector<unsigned char>;
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

struct SqlRow {
    std::vector<SqlValue> columns;

    bool isNull(std::size_t column) const;
    std::int64_t integer(std::size_t column) const;  // 0 when null
    double real(std::size_t column) const;           // 0 when null
    std::string text(std::size_t column) const;      // "" when null
    Blob blob(std::size_t column) const;             // empty when null
};

// What a statement gave back: the rows it returned, the rows it changed, or why it failed.
struct SqlResult {
    bool ok = false;
    std::string error;  // the back end's message; never holds a bound value
    std::vector<SqlRow> rows;
    std::int64_t changedRows = 0;

    explicit operator bool() const { return ok; }
};

// One schema step. Migrations run in order of `version`, each once, inside a transaction;
// the applied versions are kept in the database itself. When the dialects differ, a step
// gives the PostgreSQL text separately.
struct Migration {
    int version = 0;
    std::string sqlite;
    std::string postgresql;  // empty: same text as sqlite
};

enum class DatabaseKind { SQLite, PostgreSQL };

// A connection is used by one thread at a time; open one per worker thread.
class Database {
public:
    virtual ~Database() = default;

    virtual DatabaseKind kind() const = 0;

    // Runs one prepared statement (cached by its text) with the values bound in order.
    virtual SqlResult query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) = 0;

    // Runs body inside one transaction: committed when body returns true, rolled back when it
    // returns false or a statement failed. Nested calls join the outer transaction: a nested
    // body that gives up (or a failed statement anywhere inside) rolls back the whole of it,
    // and an exception from body rolls back and passes through.
    virtual bool transaction(const std::function<bool()>& body) = 0;

    // Applies the steps not yet applied. False (with error) leaves the schema as it was.
    virtual bool migrate(const std::vector<Migration>& steps, std::string& error) = 0;

    // Cross-process messages (PostgreSQL LISTEN/NOTIFY; within the process on SQLite).
    // notify sends payload on channel to every listener of every process sharing the
    // database, the sending connection included; sent inside a transaction, it leaves when
    // the transaction commits and never when it rolls back. listen registers a handler that
    // poll() calls on the polling thread; only what is sent after listen arrives.
    virtual bool notify(const std::string& channel, const std::string& payload) = 0;
    virtual bool listen(const std::string& channel,
                        std::function<void(const std::string& payload)> handler) = 0;
    // Delivers what arrived, waiting at most timeoutMs; returns how many were delivered.
    virtual int poll(int timeoutMs) = 0;
};

// Times are best kept as integers (seconds since the epoch): the two back ends write
// CURRENT_TIMESTAMP in different forms.
//
// Opens the database named by url: empty or "sqlite:" for the file "norrik.db" in dataDir,
// "sqlite:/path/file.db" for another SQLite file (a relative path is taken from dataDir),
// "postgresql://..." or "postgres://..." for PostgreSQL. Null with error on failure; error
// never holds a password from the url.
std::unique_ptr<Database> openDatabase(const std::string& url, const std::string& dataDir,
                                       std::string& error);

}  // namespace server
