#pragma once
// The shared back end: a PostgreSQL database that several server processes use at once, so
// that one machine is not the limit. Their notifications travel by LISTEN/NOTIFY.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/database.h"
#include "storage/local_notifications.h"
#include "storage/postgres_parameters.h"
#include "storage/postgres_placeholders.h"
#include "storage/transaction_scope.h"

struct pg_conn;
struct pg_result;

namespace server {

class PostgresDatabase final : public Database {
public:
    // Connects to url (postgresql://...). Null with error on failure; error never holds the
    // url's password.
    static std::unique_ptr<PostgresDatabase> open(const std::string& url, std::string& error);
    ~PostgresDatabase() override;

    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    DatabaseKind kind() const override { return DatabaseKind::PostgreSQL; }
    SqlResult query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    bool transaction(const std::function<bool()>& body) override;
    bool migrate(const std::vector<Migration>& steps, std::string& error) override;
    bool notify(const std::string& channel, const std::string& payload) override;
    bool listen(const std::string& channel,
                std::function<void(const std::string& payload)> handler) override;
    int poll(int timeoutMs) override;

private:
    PostgresDatabase(pg_conn* connection, std::vector<std::string> secrets);

    SqlResult runPrepared(std::string_view sql, const std::vector<SqlValue>& parameters);
    bool prepare(const std::string& name, const NumberedStatement& numbered, BoundParameters& bound,
                 std::string& error);
    static SqlResult readResult(pg_result* raw);
    SqlResult runScript(const std::string& script);
    bool reconnect();
    bool connectionLost() const;
    void collectNotifications();
    void readSocket();
    std::string redact(std::string message) const;

    pg_conn* connection_;
    // The url's password in every spelling it may come back in; never in an error.
    std::vector<std::string> secrets_;

    // By statement text and the kinds of its values: the types are fixed when preparing.
    std::map<std::string, std::string, std::less<>> statements_;
    int preparedCount_ = 0;

    TransactionScope transactions_;

    std::deque<LocalNotification> arrived_;
    std::map<std::string, std::vector<std::function<void(const std::string&)>>> handlers_;
};

}  // namespace server
