#pragma once
// The part of migrating that does not depend on the back end: which steps still have to run,
// and in which order.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "storage/database.h"

namespace server {

// The table both back ends keep the applied versions in; every store shares it.
inline constexpr const char* kMigrationTable = "schema_migrations";

// The steps not in applied, by ascending version. Nullopt with error when two steps share a
// version or a version is not positive: running such a list could apply half a schema.
std::optional<std::vector<const Migration*>> pendingMigrations(const std::vector<Migration>& steps,
                                                               const std::set<std::int64_t>& applied,
                                                               std::string& error);

// Everything of a migration but the transaction around it: makes the migration table, runs
// the pending steps in order through runScript (which runs a script of several statements)
// and records each. Call it inside one transaction, so a failing step leaves the schema as it
// was. The dialect of a step is picked by the database's kind.
bool applyMigrations(Database& database, const std::vector<Migration>& steps,
                     const std::function<bool(const std::string& script, std::string& error)>& runScript,
                     std::string& error);

}  // namespace server
