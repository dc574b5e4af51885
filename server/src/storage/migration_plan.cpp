#include "storage/migration_plan.h"

#include <algorithm>

namespace server {

std::optional<std::vector<const Migration*>> pendingMigrations(const std::vector<Migration>& steps,
                                                               const std::set<std::int64_t>& applied,
                                                               std::string& error) {
    std::vector<const Migration*> ordered;
    ordered.reserve(steps.size());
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
        if (i > 0 && ordered[i - 1]->version == version) {
            error = "two migrations share version " + std::to_string(version);
            return std::nullopt;
        }
        if (!applied.contains(version)) pending.push_back(ordered[i]);
    }
    return pending;
}

}  // namespace server
