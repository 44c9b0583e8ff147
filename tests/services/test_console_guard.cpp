// The console's guard against guesses, by address and with the time given: refusal after five
// failures within the window and its end, the sessions without a login an address may hold, and
// a table that lets go of addresses left with nothing.
#include "ConsoleGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using Admission = ConsoleGuard::Admission;

const ConsoleGuard::TimePoint kStart = ConsoleGuard::TimePoint{} + 1h;

TEST(ConsoleGuard, FiveFailuresWithinTheWindowRefuseTheAddressForTheRefusalTime)
{
    ConsoleGuard guard;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(guard.Failed("10.0.0.2", kStart + i * 14s));
    EXPECT_FALSE(guard.Refused("10.0.0.2", kStart + 56s));
    EXPECT_TRUE(guard.Failed("10.0.0.2", kStart + 59s)) << "the fifth within the window begins the refusal";
    EXPECT_TRUE(guard.Refused("10.0.0.2", kStart + 59s));
    EXPECT_FALSE(guard.Failed("10.0.0.2", kStart + 60s)) << "the refusal begins once: traced once";
    EXPECT_FALSE(guard.Refused("10.0.0.3", kStart + 60s)) << "another address goes on";
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart + 118s), Admission::Refused);
    EXPECT_EQ(guard.Admit("10.0.0.3", kStart + 118s), Admission::Admitted);
    EXPECT_FALSE(guard.Refused("10.0.0.2", kStart + 119s));
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart + 119s), Admission::Admitted);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(guard.Failed("10.0.0.2", kStart + 120s + i * 1s))
            << "failures while refused do not count towards the next refusal";
}

TEST(ConsoleGuard, FailuresSpreadOverMoreThanTheWindowNeverRefuse)
{
    ConsoleGuard guard;
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(guard.Failed("10.0.0.2", kStart + i * 15s)) << i;
}

TEST(ConsoleGuard, AnAddressHoldsFourSessionsWithoutALogin)
{
    ConsoleGuard guard;
    for (size_t i = 0; i < ConsoleGuard::SESSIONS_WITHOUT_LOGIN; ++i)
        EXPECT_EQ(guard.Admit("10.0.0.2", kStart), Admission::Admitted);
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart), Admission::Full);
    EXPECT_EQ(guard.Admit("10.0.0.3", kStart), Admission::Admitted);
    guard.LoggedIn("10.0.0.2");
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart), Admission::Admitted) << "a logged-in session leaves its place";
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart), Admission::Full);
    guard.Left("10.0.0.2", true);
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart), Admission::Full) << "a logged-in session's end frees nothing more";
    guard.Left("10.0.0.2", false);
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart), Admission::Admitted);
    guard.LoggedOut("10.0.0.2");
    guard.LoggedIn("10.0.0.2");
    EXPECT_EQ(guard.Admit("10.0.0.2", kStart), Admission::Full) << "a logout takes a place again";
}

// A flood of guesses from many addresses: the table holds the addresses that still count and
// lets the others go.
TEST(ConsoleGuard, AddressesLeftWithNothingAreLetGo)
{
    ConsoleGuard guard;
    for (int i = 0; i < 10000; ++i) {
        const std::string address = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        ASSERT_EQ(guard.Admit(address, kStart + i * 10ms), Admission::Admitted);
        guard.Failed(address, kStart + i * 10ms);
        guard.Left(address, false);
    }
    // 10,000 addresses over 100 s: a sweep comes once the table doubled or a window passed, and
    // keeps only the addresses of the last window.
    EXPECT_LE(guard.Addresses(), 2 * 6000u + 64);
    guard.Admit("10.9.9.9", kStart + 1h);
    EXPECT_LE(guard.Addresses(), 64u + 1);
}

}  // namespace
