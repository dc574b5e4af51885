// The caps on open connections, in all and per address, and the places given back on close.
#include <gtest/gtest.h>

#include "socket/connection_admission.h"

namespace {

using Verdict = server::ConnectionAdmission::Verdict;

TEST(ConnectionAdmission, RefusesPastEitherCapAndAdmitsAgainOnceAPlaceIsFree)
{
    server::ConnectionAdmission admission(3, 2);
    EXPECT_EQ(admission.admit("192.0.2.1"), Verdict::Admitted);
    EXPECT_EQ(admission.admit("192.0.2.1"), Verdict::Admitted);
    EXPECT_EQ(admission.admit("192.0.2.1"), Verdict::AddressFull);
    EXPECT_EQ(admission.admit("192.0.2.2"), Verdict::Admitted);
    EXPECT_EQ(admission.admit("192.0.2.3"), Verdict::ServerFull);
    EXPECT_EQ(admission.open(), 3u);
    admission.release("192.0.2.1");
    EXPECT_EQ(admission.admit("192.0.2.3"), Verdict::Admitted);
    EXPECT_EQ(admission.admit("192.0.2.1"), Verdict::ServerFull);
    // A release for an address that holds nothing changes nothing.
    admission.release("198.51.100.9");
    EXPECT_EQ(admission.open(), 3u);
}

} // namespace
