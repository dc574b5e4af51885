// The notification bus: the order receivers hear in, the payload's life and receivers leaving
// mid-post.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/notification_manager.h"
#include "engine/ref.h"

namespace {

// Constructing a Recorder is enough to register it, and destroying it takes it off the bus again.
// Several recorders share one log, so the ids in it show the order in which they were called.
struct Recorder : NotificationListener {
    Recorder(std::vector<int>* log, int id) : log_(log), id_(id) {}
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override
    {
        log_->push_back(id_);
        lastKind = kind;
        lastPayload = payload;
        // Runs last because the hook may delete this receiver, after which its fields must not be
        // touched.
        if (onPost) onPost();
    }
    std::vector<int>* log_;
    int id_;
    TNOTIFICATION lastKind{};
    engine::Ref* lastPayload = nullptr;
    std::function<void()> onPost;
};

class NotificationBus : public ::testing::Test {
protected:
    // The bus is shared by the whole process; starting without one keeps receivers and list
    // capacity from an earlier test out of this one.
    void SetUp() override { NotificationManager::destroyForTests(); }
    void TearDown() override { NotificationManager::destroyForTests(); }
    void post(TNOTIFICATION kind, engine::Ref* payload = nullptr)
    {
        NotificationManager::shareNotificationManager()->postNotification(kind, payload);
    }
    std::vector<int> calls;
};

TEST_F(NotificationBus, CallsTheNewestReceiverFirst)
{
    Recorder a(&calls, 1), b(&calls, 2), c(&calls, 3);
    post(NOTIFY_PING);
    // Registered as 1, 2, 3, so heard as 3, 2, 1.
    EXPECT_EQ(calls, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(a.lastKind, NOTIFY_PING);
}

TEST_F(NotificationBus, PostWithoutReceiversLeavesThePayloadAlone)
{
    // Has to be checked before posting, since post() itself asks for the shared manager.
    EXPECT_FALSE(NotificationManager::isHasInit());
    auto payload = engine::makeRef<engine::Ref>();
    post(NOTIFY_LOGIN, payload.get());
    EXPECT_EQ(payload->getReferenceCount(), 1u);
}

TEST_F(NotificationBus, HoldsThePayloadDuringTheDispatch)
{
    auto payload = engine::makeRef<engine::Ref>();
    Recorder r(&calls, 1);
    uint32_t countDuring = 0;
    r.onPost = [&] { countDuring = payload->getReferenceCount(); };
    post(NOTIFY_LOGIN, payload.get());
    // One reference is the test's own and the other is held by the bus while it dispatches; the
    // second is given back when the post ends.
    EXPECT_EQ(countDuring, 2u);
    EXPECT_EQ(payload->getReferenceCount(), 1u);
    EXPECT_EQ(r.lastPayload, payload.get());
}

TEST_F(NotificationBus, AReceiverLeavingMidPostDoesNotDisturbTheOthers)
{
    Recorder a(&calls, 1), b(&calls, 2);
    // Allocated on the heap because it deletes itself. As the newest receiver it is called first,
    // so both others still have to be reached after it has left the list.
    auto* c = new Recorder(&calls, 3);
    c->onPost = [c] { delete c; };
    post(NOTIFY_PING);
    EXPECT_EQ(calls, (std::vector<int>{3, 2, 1}));

    calls.clear();
    // Now the receiver leaves without being destroyed, and the older one behind it must still be
    // called.
    b.onPost = [&b] { b.unRegisterListener(); };
    post(NOTIFY_PING);
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST_F(NotificationBus, AReceiverJoiningMidPostHearsTheNextPost)
{
    Recorder a(&calls, 1);
    std::unique_ptr<Recorder> late;
    // The check on late lets a single receiver join, so the second post adds nobody. The newcomer
    // then comes first, giving 9, 1.
    a.onPost = [&] { if (!late) late = std::make_unique<Recorder>(&calls, 9); };
    post(NOTIFY_PING);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    calls.clear();
    post(NOTIFY_PING);
    EXPECT_EQ(calls, (std::vector<int>{9, 1}));
}

TEST_F(NotificationBus, ListStartsWithEightSlotsAndDoubles)
{
    std::vector<std::unique_ptr<Recorder>> receivers;
    receivers.push_back(std::make_unique<Recorder>(&calls, 0));
    // A reference to the live list, so the counts below follow the registrations made after this
    // point.
    const auto& list = NotificationManager::shareNotificationManager()->listeners();
    EXPECT_EQ(list.capacity(), 8);
    // Eight more make nine receivers, one beyond the first eight slots, so the capacity goes from
    // 8 to 16.
    for (int i = 1; i < 9; ++i) receivers.push_back(std::make_unique<Recorder>(&calls, i));
    EXPECT_EQ(list.count(), 9);
    EXPECT_EQ(list.capacity(), 16);
}

TEST_F(NotificationBus, RegisteringTwiceOrUnregisteringTwiceIsHarmless)
{
    Recorder a(&calls, 1);
    // The constructor has already registered it; a second entry in the list would make the post
    // below log twice.
    a.registerListener();
    post(NOTIFY_PING);
    EXPECT_EQ(calls.size(), 1u);
    a.unRegisterListener();
    a.unRegisterListener();
    post(NOTIFY_PING);
    EXPECT_EQ(calls.size(), 1u);
}

TEST(UTStaticList, RemoveKeepsOrderAndInitReusesTheArray)
{
    struct Item {
        virtual ~Item() = default;
    };
    base::UTStaticList<Item> list;
    // No array is allocated until the first item is added.
    EXPECT_EQ(list.capacity(), 0);
    Item a, b, c;
    list.addObj(&a);
    list.addObj(&b);
    list.addObj(&c);
    // The false tells the list not to delete the item, which lives on the stack here.
    list.removeObj(&b, false);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), &a);
    EXPECT_EQ(list.at(1), &c);
    // Removing an item that is no longer held, or null, leaves the count as it was.
    list.removeObj(&b, false);
    list.removeObj(nullptr, false);
    EXPECT_EQ(list.count(), 2);

    // Empties the list without deleting, because the stack items are not the list's to free.
    list.clearData(false);

    base::UTStaticList<Item> owning;
    owning.addObj(new Item);
    owning.init(8); // same size: deletes the held items, keeps the array
    EXPECT_EQ(owning.count(), 0);
    EXPECT_EQ(owning.capacity(), 8);
}

} // namespace
