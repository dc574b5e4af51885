/*
 * Works out which schema steps are still due and runs them in version order, recording each
 * version right after its script succeeds. applyMigrations makes the table, reads the recorded
 * versions, has pendingMigrations check and sort the list, and stops at the first failure with
 * error filled.
 */
#include "storage/migration_plan.h"

#include <algorithm>

namespace server {

std::optional<std::vector<const Migration*>> pendingMigrations(const std::vector<Migration>& steps,
                                                               const std::set<std::int64_t>& applied,
                                                               std::string& error) {
    std::vector<const Migration*> ordered;
    ordered.reserve(steps.size());
    // The result points into steps, so the caller must keep that vector unchanged while using it.
    for (const auto& step : steps) ordered.push_back(&step);
    std::sort(ordered.begin(), ordered.end(),
              [](const Migration* a, const Migration* b) { return a->version < b->version; });

    std::vector<const Migration*> pending;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const int version = ordered[i]->version;
        if (version <= 0) {
            error = "migration version " + std::to_string(version) + " is not positive";
            return std::nullopt;
        }
        // Sorting has put equal versions side by side, so comparing neighbours finds every
        // duplicate.
        if (i > 0 && ordered[i - 1]->version == version) {
            error = "two migrations share version " + std::to_string(version);
            return std::nullopt;
        }
        // Each version is looked up by itself, not against the highest one applied: with steps 3,
        // 1, 2 and 1 and 3 applied, 2 still runs.
        if (!applied.contains(version)) pending.push_back(ordered[i]);
    }
    return pending;
}

bool applyMigrations(Database& database, const std::vector<Migration>& steps,
                     const std::function<bool(const std::string& script, std::string& error)>& runScript,
                     std::string& error) {
    const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + kMigrationTable +
                               " (version BIGINT PRIMARY KEY, applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)";
    if (!runScript(create, error)) return false;
    const auto done = database.query(std::string("SELECT version FROM ") + kMigrationTable);
    if (!done) {
        error = done.error;
        return false;
    }
    std::set<std::int64_t> versions;
    for (const auto& row : done.rows) versions.insert(row.integer(0));

    // The whole list is checked before the first script runs, so a bad version stops the migration
    // with no step applied.
    const auto pending = pendingMigrations(steps, versions, error);
    if (!pending) return false;
    const bool postgresql = database.kind() == DatabaseKind::PostgreSQL;
    for (const Migration* step : *pending) {
        const std::string& script = postgresql && !step->postgresql.empty() ? step->postgresql : step->sqlite;
        if (!runScript(script, error)) {
            error = "migration " + std::to_string(step->version) + ": " + error;
            return false;
        }
        // Shares the caller's transaction with the script, so a step and its record are kept or
        // rolled back together.
        const auto recorded = database.query(std::string("INSERT INTO ") + kMigrationTable + " (version) VALUES (?)",
                                             {std::int64_t{step->version}});
        if (!recorded) {
            error = recorded.error;
            return false;
        }
    }
    return true;
}

}  // namespace server
