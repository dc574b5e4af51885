#pragma once
// A database seen through a watch that remembers whether any statement failed, and why, so a
// handler that went through many store calls can tell a storage failure from a refusal once,
// at the end, instead of after every call.
#include <string>

#include "storage/database.h"

namespace server {

class FailureWatch : public Database {
public:
    explicit FailureWatch(Database& watched) : watched_(watched) {}

    // True once a statement (or a transaction's end) failed; error() is the first such message.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

    DatabaseKind kind() const override { return watched_.kind(); }
    SqlResult query(std::string_view sql, const std::vector<SqlValue>& parameters = {}) override;
    bool transaction(const std::function<bool()>& body) override;
    bool migrate(const std::vector<Migration>& steps, std::string& error) override;
    bool notify(const std::string& channel, const std::string& payload) override;
    bool listen(const std::string& channel, std::function<void(const std::string& payload)> handler) override;
    int poll(int timeoutMs) override;

private:
    void note(const std::string& error);

    Database& watched_;
    bool failed_ = false;
    std::string error_;
};

} // namespace server
