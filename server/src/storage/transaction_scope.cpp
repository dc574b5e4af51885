/*
 * Nested runs share depth_ and failed_: inner ones only count and report, and the outermost turns
 * what they left into the commit flag for finish.
 */
#include "storage/transaction_scope.h"

namespace server {

bool TransactionScope::run(const std::function<bool()>& body, const std::function<bool()>& begin,
                           const std::function<bool(bool commit)>& finish) {
    if (inside()) {
        ++depth_;
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            --depth_;
            failed_ = true;
            throw;
        }
        --depth_;
        if (!ok) failed_ = true;
        return ok && !failed_;
    }

    if (!begin()) return false;
    depth_ = 1;
    failed_ = false;
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        // The depth drops first, so finish already sees the scope as outside.
        depth_ = 0;
        finish(false);
        throw;
    }
    depth_ = 0;
    return finish(ok && !failed_);
}

}  // namespace server
