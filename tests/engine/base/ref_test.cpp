// Reference counting through RefPtr: adopting, copying, sharing and releasing once.
#include <gtest/gtest.h>

#include "engine/ref.h"

namespace {

// Checks that RefPtr keeps the count right and deletes its object once: Probe adds one to an int
// owned by the test when it dies, so that int has to outlive the Probe, and inner scopes end
// references at known points.
struct Probe : engine::Ref {
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }
    int* deaths_;
};

TEST(RefPtr, AdoptsCopiesAndReleasesOnce)
{
    int deaths = 0;
    {
        auto a = engine::makeRef<Probe>(&deaths);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        {
            engine::RefPtr<engine::Ref> b = a;
            EXPECT_EQ(a->getReferenceCount(), 2u);
        }
        EXPECT_EQ(a->getReferenceCount(), 1u);
        // Moving hands the reference over, so the count stays at 1.
        auto moved = std::move(a);
        EXPECT_EQ(moved->getReferenceCount(), 1u);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, ShareAddsAReferenceToARawPointer)
{
    int deaths = 0;
    // The new object starts with a count of 1 that belongs to raw; share adds its own, and raw
    // still has to be released by hand.
    auto* raw = new Probe(&deaths);
    {
        auto shared = engine::RefPtr<Probe>::share(raw);
        EXPECT_EQ(raw->getReferenceCount(), 2u);
    }
    EXPECT_EQ(deaths, 0);
    raw->release();
    EXPECT_EQ(deaths, 1);
}

} // namespace
