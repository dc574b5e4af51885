/*
 * Forwards each call to the watched database and returns its result unchanged, noting failures on
 * the way. Failed queries, migrations, notifications and commits reach note(); listen() and poll()
 * results are passed on unrecorded.
 */
#include "storage/failure_watch.h"

namespace server {

void FailureWatch::note(const std::string& error)
{
    // Keeps the first message, since later failures may only follow from it; nothing here resets
    // the flag.
    if (failed_) return;
    failed_ = true;
    error_ = error.empty() ? "the database failed" : error;
}

SqlResult FailureWatch::query(std::string_view sql, const std::vector<SqlValue>& parameters)
{
    SqlResult result = watched_.query(sql, parameters);
    if (!result) note(result.error);
    return result;
}

bool FailureWatch::transaction(const std::function<bool()>& body)
{
    // Starts false, so a transaction that fails before body runs counts as a failure. If body
    // returns false, this turns true and nothing is noted here.
    bool gaveUp = false;
    const bool committed = watched_.transaction([&] {
        gaveUp = !body();
        return !gaveUp;
    });
    // A body that gave up is a refusal; a transaction that would not commit is a failure.
    if (!committed && !gaveUp) note("the transaction did not commit");
    return committed;
}

bool FailureWatch::migrate(const std::vector<Migration>& steps, std::string& error)
{
    const bool migrated = watched_.migrate(steps, error);
    if (!migrated) note(error);
    return migrated;
}

bool FailureWatch::notify(const std::string& channel, const std::string& payload)
{
    const bool sent = watched_.notify(channel, payload);
    if (!sent) note("a notification was not sent");
    return sent;
}

bool FailureWatch::listen(const std::string& channel, std::function<void(const std::string& payload)> handler)
{
    return watched_.listen(channel, std::move(handler));
}

int FailureWatch::poll(int timeoutMs) { return watched_.poll(timeoutMs); }

} // namespace server
