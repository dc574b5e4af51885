#pragma once
// How both back ends nest transactions: only the outermost call begins and ends one, and a
// failure anywhere inside (a body giving up, a statement failing, an exception) makes the
// whole of it roll back.
#include <functional>

namespace server {

class TransactionScope {
public:
    bool inside() const { return depth_ > 0; }

    // A statement failed: whatever the bodies answer, the transaction will not commit.
    void markFailed() {
        if (inside()) failed_ = true;
    }

    // begin opens the back end's transaction; finish(commit) ends it and says whether it
    // committed.
    bool run(const std::function<bool()>& body, const std::function<bool()>& begin,
             const std::function<bool(bool commit)>& finish);

private:
    int depth_ = 0;
    bool failed_ = false;
};

}  // namespace server
