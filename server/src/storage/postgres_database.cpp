/*
 * Runs the Database interface over one libpq connection. A query has its placeholders numbered and
 * its values bound, is prepared once per text and value types, and comes back as rows copied out
 * of libpq's result. Notifications may arrive along with any reply, so they are collected into
 * arrived_ after commands and handed to handlers only by poll(). A lost session is replaced only
 * outside a transaction, which also forgets the prepared statements and listens to the channels
 * again. Error texts pass through redaction, since they may repeat parts of the url.
 */
#include "storage/postgres_database.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>

#include "storage/migration_plan.h"
#include "storage/postgres_url.h"
#include "storage/statement_cache_limit.h"

namespace server {

namespace {

// SQLSTATE codes that lead to another try: the first two make prepare() loosen parameter types,
// the third makes runPrepared() prepare a kept statement again.
constexpr std::string_view kUndefinedFunction = "42883";
constexpr std::string_view kIndeterminateType = "42P18";
constexpr std::string_view kFeatureNotSupported = "0A000";

// Empty when the result carries no state, which matches none of the codes above. The view points
// into result and must not outlive it.
std::string_view sqlState(const PGresult* result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state ? state : "";
}

// Held for the length of a migration, so that server processes starting together take turns
// instead of both applying the same step.
constexpr std::int64_t kMigrationLock = 0x6e6f7272696b;

// Stays an integer only if the whole text parses without overflow: "42" gives 42, "42.5" stops at
// the point and becomes the double 42.5, and a number beyond 64 bits sets errno and becomes a
// double as well.
SqlValue integerOrReal(const char* text) {
    errno = 0;
    char* end = nullptr;
    const long long integer = std::strtoll(text, &end, 10);
    if (errno == 0 && end != text && *end == '\0') return static_cast<std::int64_t>(integer);
    return std::strtod(text, nullptr);
}

// Expects values in text form, which runPrepared() asks for, and picks the variant by the column's
// type. Booleans become 1 or 0, and types not listed are kept as their text.
SqlValue columnValue(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) return nullptr;
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case pg_type::kBool:
        return std::int64_t{text[0] == 't'};
    case pg_type::kInt2:
    case pg_type::kInt4:
    case pg_type::kInt8:
    case pg_type::kOid:
        return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
    case pg_type::kFloat4:
    case pg_type::kFloat8:
        return std::strtod(text, nullptr);
    case pg_type::kNumeric:
        // SUM of integers is numeric here and an integer on SQLite; read it as SQLite would.
        return integerOrReal(text);
    case pg_type::kBytea: {
        std::size_t size = 0;
        // libpq allocates the decoded bytes, so they are copied into the Blob and then released
        // with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!bytes) return Blob{};
        Blob blob(bytes, bytes + size);
        PQfreemem(bytes);
        return blob;
    }
    default:
        return std::string(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
    }
}

// The main line of the server's message. A bad value (class 22, "data exception") is quoted
// after the colon; only the part before it is kept, so an error never holds what was bound.
std::string resultError(const PGresult* result, const PGconn* connection) {
    // Without a result, as after a failed connect, the connection's own message is used.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(connection);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // For example, 'invalid input syntax for type integer: "abc"' has state 22P02 and is cut to
    // 'invalid input syntax for type integer'.
    if (state && state[0] == '2' && state[1] == '2') {
        if (const auto colon = message.find(':'); colon != std::string::npos) message.resize(colon);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message.empty() ? "the PostgreSQL connection failed" : message;
}

// Notices such as "relation already exists, skipping" are chatter, not errors.
void ignoreNotice(void*, const char*) {}

// Owns one PGresult, so that early returns still clear it; PQclear accepts null. Copying is barred
// because two holders would clear the same result.
class ResultHolder {
public:
    explicit ResultHolder(PGresult* result) : result_(result) {}
    ~ResultHolder() { PQclear(result_); }
    ResultHolder(const ResultHolder&) = delete;
    ResultHolder& operator=(const ResultHolder&) = delete;
    PGresult* get() const { return result_; }

private:
    PGresult* result_;
};

}  // namespace

std::unique_ptr<PostgresDatabase> PostgresDatabase::open(const std::string& url, std::string& error) {
    // Secrets are gathered before anything can fail, because both the parse error and the connect
    // error may quote the url.
    auto secrets = urlSecrets(url);
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &parseError);
    if (!options) {
        error = redactSecrets(std::string("unusable PostgreSQL url: ") + (parseError ? parseError : "out of memory"),
                              secrets);
        PQfreemem(parseError);
        return nullptr;
    }
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        // libpq's decoded password is added too, as it can differ from the url's spelling:
        // "p%40ss" in the url is "p@ss" here, and a message may hold either.
        if (option->val && std::string_view(option->keyword) == "password" && *option->val) {
            secrets.emplace_back(option->val);
        }
    }
    PQconninfoFree(options);

    PGconn* connection = PQconnectdb(url.c_str());
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        // The message lives in the connection, so it is read before PQfinish. A failed connection
        // still has to be finished to free it.
        error = redactSecrets("cannot connect to PostgreSQL: " + resultError(nullptr, connection), secrets);
        PQfinish(connection);
        return nullptr;
    }
    // By default libpq prints notices to standard error.
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    return std::unique_ptr<PostgresDatabase>(new PostgresDatabase(connection, std::move(secrets)));
}

// Takes ownership of the connection, which the destructor finishes.
PostgresDatabase::PostgresDatabase(pg_conn* connection, std::vector<std::string> secrets)
    : connection_(connection), secrets_(std::move(secrets)) {}

PostgresDatabase::~PostgresDatabase() { PQfinish(connection_); }

std::string PostgresDatabase::redact(std::string message) const { return redactSecrets(std::move(message), secrets_); }

// Reads the status libpq last recorded without contacting the server, so a loss shows only after
// some call has run into it.
bool PostgresDatabase::connectionLost() const { return PQstatus(connection_) == CONNECTION_BAD; }

// Opens a new session with the same settings and restores what the old one held. It returns false
// if any channel cannot be listened to again, so callers do not carry on with some handlers deaf.
// Messages sent while no session was listening do not arrive later.
bool PostgresDatabase::reconnect() {
    PQreset(connection_);
    if (connectionLost()) return false;
    PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
    // Prepared statements and LISTENs lived in the session that is gone.
    statements_.clear();
    for (const auto& [channel, handlers] : handlers_) {
        char* quoted = PQescapeIdentifier(connection_, channel.c_str(), channel.size());
        if (!quoted) return false;
        ResultHolder listened(PQexec(connection_, ("LISTEN " + std::string(quoted)).c_str()));
        PQfreemem(quoted);
        if (PQresultStatus(listened.get()) != PGRES_COMMAND_OK) return false;
    }
    return true;
}

// Takes only what libpq has already read and does not touch the socket. Channel and payload are
// copied before the notification is freed.
void PostgresDatabase::collectNotifications() {
    while (PGnotify* notification = PQnotifies(connection_)) {
        arrived_.push_back({notification->relname, notification->extra});
        PQfreemem(notification);
    }
}

SqlResult PostgresDatabase::query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    SqlResult result = runPrepared(sql, parameters);
    // Once, and only between transactions: a transaction that lost its session is gone, and
    // going on in a fresh one would commit half of it.
    if (!result && !transactions_.inside() && connectionLost() && reconnect()) result = runPrepared(sql, parameters);
    // Noted even if the body ignores the failed result, so the surrounding transaction does not
    // commit.
    if (!result) transactions_.markFailed();
    return result;
}

// Makes at most three attempts, because each loosening is allowed once; any other error, or the
// same one again, ends the loop. A failed prepare stores nothing on the server, so the name can be
// used again. The types in bound are changed in place.
bool PostgresDatabase::prepare(const std::string& name, const NumberedStatement& numbered, BoundParameters& bound,
                               std::string& error) {
    // Integers go as BIGINT first. Where that finds no function (one that takes INTEGER, say)
    // or a null leaves a type open, PostgreSQL is left to choose, as SQLite never minds.
    bool numbersLoosened = false;
    bool nullsTyped = false;
    for (;;) {
        ResultHolder prepared(PQprepare(connection_, name.c_str(), numbered.text.c_str(), numbered.parameters,
                                        bound.types.data()));
        collectNotifications();
        if (PQresultStatus(prepared.get()) == PGRES_COMMAND_OK) return true;
        const std::string_view state = sqlState(prepared.get());
        if (state == kUndefinedFunction && !numbersLoosened) {
            numbersLoosened = true;
            for (auto& type : bound.types) {
                // Type 0 tells PostgreSQL to infer the parameter's type from the statement.
                if (type == pg_type::kInt8 || type == pg_type::kFloat8) type = 0;
            }
        } else if (state == kIndeterminateType && !nullsTyped) {
            nullsTyped = true;
            for (std::size_t i = 0; i < bound.types.size(); ++i) {
                // The signature has one letter per value, in the same order as the types; only
                // nulls are given a type here.
                if (bound.signature[i] == 'n') bound.types[i] = pg_type::kText;
            }
        } else {
            error = redact(resultError(prepared.get(), connection_));
            return false;
        }
    }
}

// Finds or prepares the statement, then executes it. A failure before execution, such as a wrong
// value count, returns a result whose ok is still false and whose error is set.
SqlResult PostgresDatabase::runPrepared(std::string_view sql, const std::vector<SqlValue>& parameters) {
    SqlResult result;
    const NumberedStatement numbered = numberPlaceholders(sql);
    if (numbered.parameters != static_cast<int>(parameters.size())) {
        result.error = "the statement takes " + std::to_string(numbered.parameters) + " values, " +
                       std::to_string(parameters.size()) + " given";
        return result;
    }
    BoundParameters bound;
    if (!bindParameters(parameters, bound, result.error)) return result;

    // The value types belong to the key: the same text bound first with an integer and later with
    // a null needs two prepared statements. The zero byte keeps text and signature apart.
    std::string key(sql);
    key += '\0';
    key += bound.signature;
    // fresh is false on the first pass and true on the second, which limits preparing again to one
    // retry.
    for (bool fresh = false;; fresh = true) {
        auto cached = statements_.find(key);
        if (cached == statements_.end()) {
            // A full cache is emptied on both sides at once instead of dropping single entries;
            // statements still in use are simply prepared again.
            if (statements_.size() >= kStatementCacheLimit) {
                ResultHolder dropped(PQexec(connection_, "DEALLOCATE ALL"));
                statements_.clear();
            }
            // The counter is never reset, so a new name cannot clash with one the server may still
            // hold.
            const std::string name = "norrik_" + std::to_string(++preparedCount_);
            if (!prepare(name, numbered, bound, result.error)) return result;
            cached = statements_.emplace(key, name).first;
        }

        // The last argument asks for results in text form, which columnValue() parses.
        ResultHolder executed(PQexecPrepared(connection_, cached->second.c_str(), numbered.parameters,
                                             bound.values.data(), bound.lengths.data(), bound.formats.data(), 0));
        collectNotifications();
        const ExecStatusType status = PQresultStatus(executed.get());
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return readResult(executed.get());

        // Another process changed a table under a kept statement ("cached plan must not change
        // result type"); outside a transaction it is prepared again, once.
        if (!fresh && !transactions_.inside() && sqlState(executed.get()) == kFeatureNotSupported) {
            // The name is read from the entry before erasing it. The next pass then finds no entry
            // and prepares under a new name.
            ResultHolder dropped(PQexec(connection_, ("DEALLOCATE " + cached->second).c_str()));
            statements_.erase(cached);
            continue;
        }
        result.error = redact(resultError(executed.get(), connection_));
        return result;
    }
}

// Copies every value out, so the caller may clear the PGresult as soon as this returns.
SqlResult PostgresDatabase::readResult(PGresult* raw) {
    SqlResult result;
    const int rows = PQntuples(raw);
    const int columns = PQnfields(raw);
    result.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        SqlRow values;
        values.columns.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) values.columns.push_back(columnValue(raw, row, column));
        result.rows.push_back(std::move(values));
    }
    // A SELECT reports how many rows it read; only writes count as changes.
    const std::string_view command = PQcmdStatus(raw);
    // PQcmdTuples gives the count as text: "3" after an INSERT of three rows, and an empty string,
    // read as 0, after a command such as CREATE TABLE.
    if (!command.starts_with("SELECT")) result.changedRows = std::strtoll(PQcmdTuples(raw), nullptr, 10);
    result.ok = true;
    return result;
}

// Uses PQexec because it takes several statements in one string, which a prepared statement
// cannot. It binds no values and does not reconnect; callers that can start over do that
// themselves.
SqlResult PostgresDatabase::runScript(const std::string& script) {
    SqlResult result;
    ResultHolder executed(PQexec(connection_, script.c_str()));
    collectNotifications();
    const ExecStatusType status = PQresultStatus(executed.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        result.error = redact(resultError(executed.get(), connection_));
        return result;
    }
    result.ok = true;
    return result;
}

// Supplies only how to begin and finish; transactions_.run decides when to call them around body.
bool PostgresDatabase::transaction(const std::function<bool()>& body) {
    const auto begin = [this] {
        // Nothing has run yet when BEGIN fails, so starting over in a new session loses no work.
        if (runScript("BEGIN")) return true;
        return connectionLost() && reconnect() && runScript("BEGIN").ok;
    };
    const auto finish = [this](bool commit) {
        if (commit) {
            // An aborted transaction answers COMMIT with a quiet ROLLBACK.
            ResultHolder committed(PQexec(connection_, "COMMIT"));
            collectNotifications();
            // Status alone is not enough: the quiet rollback also reports PGRES_COMMAND_OK, and
            // only its command tag, "ROLLBACK" instead of "COMMIT", tells them apart.
            if (PQresultStatus(committed.get()) == PGRES_COMMAND_OK &&
                std::string_view(PQcmdStatus(committed.get())) == "COMMIT") {
                return true;
            }
        }
        // Also reached when COMMIT did not take effect. With no transaction open, PostgreSQL only
        // warns, so the result is not checked.
        runScript("ROLLBACK");
        return false;
    };
    return transactions_.run(body, begin, finish);
}

bool PostgresDatabase::migrate(const std::vector<Migration>& steps, std::string& error) {
    error.clear();
    const bool applied = transaction([&] {
        // The lock belongs to the transaction and is freed by its commit or rollback. It is taken
        // before the applied versions are read, so a process that had to wait sees what the first
        // one recorded and skips those steps.
        const auto locked = query("SELECT pg_advisory_xact_lock(?)", {kMigrationLock});
        if (!locked) {
            error = locked.error;
            return false;
        }
        return applyMigrations(*this, steps, [this](const std::string& script, std::string& why) {
            const auto ran = runScript(script);
            if (!ran) why = ran.error;
            return ran.ok;
        }, error);
    });
    // The body can succeed and COMMIT still fail, in which case no statement has set error.
    if (!applied && error.empty()) error = "the migration transaction did not commit";
    return applied;
}

bool PostgresDatabase::notify(const std::string& channel, const std::string& payload) {
    // The pg_notify function is used because the NOTIFY command cannot take its channel and
    // payload as bound values.
    return query("SELECT pg_notify(?, ?)", {channel, payload}).ok;
}

bool PostgresDatabase::listen(const std::string& channel, std::function<void(const std::string& payload)> handler) {
    // One LISTEN per channel serves all its handlers, so a second handler for the same channel is
    // only added to the list.
    if (!handlers_.contains(channel)) {
        // A channel is a name, not a value, so it cannot be bound; it is quoted instead.
        char* quoted = PQescapeIdentifier(connection_, channel.c_str(), channel.size());
        if (!quoted) return false;
        // Quoting also preserves case: unquoted, Kick would be folded to kick, and its messages
        // would not match the key in handlers_.
        const std::string statement = "LISTEN " + std::string(quoted);
        PQfreemem(quoted);
        auto listened = runScript(statement);
        // reconnect() listens only to channels already in handlers_, and this one is added after
        // success, so the statement must be sent again.
        if (!listened && !transactions_.inside() && connectionLost() && reconnect()) listened = runScript(statement);
        if (!listened) return false;
    }
    handlers_[channel].push_back(std::move(handler));
    return true;
}

void PostgresDatabase::readSocket() {
    // PQconsumeInput reads what is there without waiting. A lost session is replaced at once, so
    // listening resumes without a query having to fail first.
    if (!PQconsumeInput(connection_) && connectionLost()) reconnect();
    collectNotifications();
}

// Messages already collected by earlier commands are delivered at once, without waiting. A timeout
// of 0 reads the socket once and does not wait.
int PostgresDatabase::poll(int timeoutMs) {
    if (arrived_.empty()) readSocket();
    // Other traffic (a notice, say) also wakes the socket; wait on until the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (arrived_.empty()) {
        // Worked out anew each round: with a timeout of 1000 ms and a notice after 300, the next
        // wait is about 700.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd socket{PQsocket(connection_), POLLIN, 0};
        // A connection that is still lost ends the wait early instead of polling a dead socket.
        if (left <= 0 || socket.fd < 0 || connectionLost()) break;
        if (::poll(&socket, 1, static_cast<int>(left)) > 0) readSocket();
    }

    int delivered = 0;
    while (!arrived_.empty()) {
        // Taken off the queue before its handlers run, because a handler that queries on this
        // connection may append to arrived_; the loop delivers those messages too.
        const LocalNotification notification = std::move(arrived_.front());
        arrived_.pop_front();
        const auto found = handlers_.find(notification.channel);
        if (found == handlers_.end()) continue;
        // A handler may listen to more channels while it runs.
        const auto handlers = found->second;
        for (const auto& handler : handlers) handler(notification.payload);
        // Counts messages, not handler calls: one message with two handlers adds 1, and one
        // without a handler adds nothing.
        ++delivered;
    }
    return delivered;
}

}  // namespace server
