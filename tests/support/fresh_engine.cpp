// Each test meets the engine as a fresh run would: after every test the engine's process-wide
// objects (the director with its scene and schedules, the caches, the installed HTTP client,
// audio output and plug-ins, the search paths) go, and the next use makes them anew. No fixture
// has to put them back by hand, and none can forget to.
#include <gtest/gtest.h>

#include "platform/runtime.h"

namespace {

class FreshEngine : public ::testing::EmptyTestEventListener {
    // Called once the fixture is gone, so nothing of the test still holds on to the old objects.
    void OnTestEnd(const ::testing::TestInfo&) override { engine::Runtime::restart(); }
};

const bool freshEngineInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
    return true;
}();

} // namespace
