#pragma once
// A database that fails its N-th statement, as a full disk or a lost connection would: the
// statement answers an error, and a transaction it was part of rolls back. Looping N over a
// request's statements finds every point where storage can give way.
#include <memory>
#include <string>

#include "storage/database.h"

namespace server::testing {

class FailingDatabase : public Database {
public:
    // failAt: the 1-based statement that fails; 0 never fails.
    FailingDatabase(Database& real, int failAt) : real_(real), failAt_(failAt) {}

    // Statements seen so far, the failed one included.
    int statements() const { return statements_; }
    bool failedOne() const { return failAt_ > 0 && statements_ >= failAt_; }

    DatabaseKind kind() const override { return real_.kind(); }
    SqlResult query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override
    {
        if (++statements_ == failAt_) {
            failedInTransaction_ = depth_ > 0;
            SqlResult failed;
            failed.error = "disk I/O error\nDETAIL: injected by the test";
            return failed;
        }
        return real_.query(sql, parameters);
    }
    bool transaction(const std::function<bool()>& body) override
    {
        ++depth_;
        const bool committed = real_.transaction([&] { return body() && !failedInTransaction_; });
        if (--depth_ == 0) failedInTransaction_ = false;
        return committed;
    }
    bool migrate(const std::vector<Migration>& steps, std::string& error) override
    {
        return real_.migrate(steps, error);
    }
    bool notify(const std::string& channel, const std::string& payload) override
    {
        return real_.notify(channel, payload);
    }
    bool listen(const std::string& channel, std::function<void(const std::string&)> handler) override
    {
        return real_.listen(channel, std::move(handler));
    }
    int poll(int timeoutMs) override { return real_.poll(timeoutMs); }

private:
    Database& real_;
    int failAt_;
    int statements_ = 0;
    int depth_ = 0;
    bool failedInTransaction_ = false;
};

// A failing database owning the connection it fails, for services that own what they open.
class OwnedFailingDatabase : public FailingDatabase {
public:
    OwnedFailingDatabase(std::unique_ptr<Database> real, int failAt)
            : FailingDatabase(*real, failAt), real_(std::move(real))
    {}

private:
    std::unique_ptr<Database> real_;
};

// Every row of the tables named, in one text, to tell whether anything was written.
inline std::string contentsOf(Database& database, const std::vector<std::string>& tables)
{
    std::string text;
    for (const std::string& table : tables) {
        const SqlResult rows = database.query("SELECT * FROM " + table + " ORDER BY 1, 2");
        text += table + (rows ? ":\n" : ": unreadable\n");
        for (const SqlRow& row : rows.rows) {
            for (std::size_t column = 0; column < row.columns.size(); ++column)
                text += (column ? "|" : "") +
                    (row.isNull(column) ? "null" : row.text(column) + "/" + std::to_string(row.integer(column)));
            text += "\n";
        }
    }
    return text;
}

} // namespace server::testing
