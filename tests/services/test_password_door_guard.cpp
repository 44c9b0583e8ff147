// The password doors' guard, by address and on a clock of the test's own: guesses counted before
// they are checked (so guesses in parallel can't pass the budget), the refusal at every door and
// its end, the sessions with and without a login an address and a room may hold with the
// administrators' room, places handed back however a session ends, and a table that lets go of
// addresses left with nothing.
#include "LatchedClock.h"
#include "PasswordDoorGuard.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Admission = PasswordDoorGuard::Admission;
using Room = PasswordDoorGuard::Room;
using Session = PasswordDoorGuard::Session;
constexpr DoorRoomBounds kBounds = PasswordDoorGuard::BOUNDS;

const auto kNever = [] { return false; };

class PasswordDoorGuardTest : public ::testing::Test {
protected:
    Session Admit(const std::string& address, Room room = Room::Console)
    {
        return m_guard.Admit(room, room == Room::Console ? "telnet" : "ftp", address);
    }
    // One wrong password checked for a session.
    static void Fail(Session& session)
    {
        PasswordDoorGuard::Guess guess = session.Reserve();
        ASSERT_TRUE(guess.Granted());
        guess.Failed(kNever);
    }

    std::shared_ptr<LatchedClock> m_clock = std::make_shared<LatchedClock>();
    PasswordDoorGuard m_guard{m_clock};
};

TEST_F(PasswordDoorGuardTest, FiveFailuresWithinTheWindowRefuseTheAddressAtEveryDoor)
{
    Session console = Admit("10.0.0.2");
    Session ftp = Admit("10.0.0.2", Room::Ftp);
    for (int i = 0; i < 4; ++i) {
        Fail(i % 2 ? ftp : console);
        m_clock->Advance(14s);
    }
    EXPECT_FALSE(m_guard.Refused("10.0.0.2"));
    m_clock->Advance(3s);
    Fail(ftp);
    EXPECT_TRUE(m_guard.Refused("10.0.0.2")) << "the fifth within the window, at either door, begins the refusal";
    EXPECT_FALSE(console.Reserve().Granted()) << "the console's session checks no more";
    EXPECT_EQ(Admit("10.0.0.2", Room::Ftp).Verdict(), Admission::Refused);
    EXPECT_EQ(Admit("10.0.0.3").Verdict(), Admission::Admitted) << "another address goes on";
    m_clock->Advance(59s);
    EXPECT_EQ(Admit("10.0.0.2").Verdict(), Admission::Refused);
    m_clock->Advance(1s);
    EXPECT_EQ(Admit("10.0.0.2").Verdict(), Admission::Admitted);
    for (int i = 0; i < 4; ++i)
        Fail(console);
    EXPECT_FALSE(m_guard.Refused("10.0.0.2")) << "failures before the refusal do not count towards the next";
}

TEST_F(PasswordDoorGuardTest, FailuresSpreadOverMoreThanTheWindowNeverRefuse)
{
    Session session = Admit("10.0.0.2");
    for (int i = 0; i < 50; ++i) {
        Fail(session);
        m_clock->Advance(15s);
    }
    EXPECT_FALSE(m_guard.Refused("10.0.0.2"));
}

// The budget holds for guesses being checked: with four failures counted, sessions in parallel
// get one check between them, and a check that passes gives its place back.
TEST_F(PasswordDoorGuardTest, GuessesAreCountedBeforeTheyAreChecked)
{
    std::vector<Session> sessions;
    for (int i = 0; i < 3; ++i)
        sessions.push_back(Admit("10.0.0.2", i % 2 ? Room::Ftp : Room::Console));
    for (int i = 0; i < 4; ++i)
        Fail(sessions[0]);
    std::optional<PasswordDoorGuard::Guess> checking;
    checking.emplace(sessions[1].Reserve());
    EXPECT_TRUE(checking->Granted());
    EXPECT_FALSE(sessions[2].Reserve().Granted()) << "the fifth guess is being checked";
    EXPECT_FALSE(sessions[0].Reserve().Granted());
    checking->Passed();
    EXPECT_TRUE(sessions[2].Reserve().Granted()) << "a right password is no failure";

    // A guess left without an answer (its session's thread ended) counts as failed.
    checking.emplace(sessions[1].Reserve());
    checking.reset();
    EXPECT_TRUE(m_guard.Refused("10.0.0.2"));
}

TEST_F(PasswordDoorGuardTest, AFailureIsAnsweredAfterItsDelayAndAPassNot)
{
    Session session = Admit("10.0.0.2");
    session.Reserve().Passed();
    EXPECT_EQ(m_clock->Pauses(), 0);
    Fail(session);
    EXPECT_EQ(m_clock->Pauses(), 1);
}

// Sessions without a login: a bound per address and in all, each room its own. A logged-in
// session leaves its place; a session's end hands back whatever place it held.
TEST_F(PasswordDoorGuardTest, SessionsWithoutALoginAreBoundedAndHandedBack)
{
    std::vector<Session> waiting;
    for (size_t i = 0; i < kBounds.withoutLoginPerAddress; ++i)
        waiting.push_back(Admit("10.0.0.2"));
    EXPECT_EQ(Admit("10.0.0.2").Verdict(), Admission::Full);
    EXPECT_EQ(Admit("10.0.0.2", Room::Ftp).Verdict(), Admission::Admitted) << "FTP is a room of its own";
    EXPECT_TRUE(waiting[0].LogIn(false));
    EXPECT_EQ(Admit("10.0.0.2").Verdict(), Admission::Admitted) << "a logged-in session leaves its place";
    {
        Session more = Admit("10.0.0.2");
        EXPECT_TRUE(more);
    }
    EXPECT_TRUE(Admit("10.0.0.2")) << "a session that ends without a login hands its place back";
    waiting.erase(waiting.begin(), waiting.begin() + 2);
    EXPECT_TRUE(Admit("10.0.0.2"));
    EXPECT_TRUE(waiting[0].LogIn(false));
    EXPECT_TRUE(waiting[0].LogOut()) << "a logout takes a place without a login again";
    waiting.clear();

    std::vector<Session> many;
    for (size_t i = 0; i < kBounds.withoutLogin; ++i)
        many.push_back(Admit("10.1.0." + std::to_string(i)));
    EXPECT_EQ(Admit("10.2.0.1").Verdict(), Admission::Full) << "the room holds its bound in all";
    many.pop_back();
    EXPECT_TRUE(Admit("10.2.0.1"));
}

// Logged-in sessions: a bound per address, and places kept for administrators while others hold
// the rest.
TEST_F(PasswordDoorGuardTest, AdministratorsFindRoomWhileOthersHoldTheRest)
{
    std::vector<Session> users;
    const auto logInFrom = [&](const std::string& address, bool administrator) {
        users.push_back(Admit(address));
        return bool(users.back()) && users.back().LogIn(administrator);
    };
    for (size_t i = 0; i < kBounds.loggedInPerAddress; ++i)
        ASSERT_TRUE(logInFrom("10.0.0.2", false));
    EXPECT_FALSE(logInFrom("10.0.0.2", false)) << "the address holds its bound";
    EXPECT_FALSE(users.back().LoggedIn());
    users.pop_back();
    size_t host = 3;
    while (logInFrom("10.0.0." + std::to_string(host++), false)) {
    }
    users.pop_back();
    EXPECT_EQ(users.size(), kBounds.loggedIn - kBounds.keptForAdministrators);
    for (size_t i = 0; i < kBounds.keptForAdministrators; ++i)
        EXPECT_TRUE(logInFrom("10.9.0." + std::to_string(i), true)) << i;
    EXPECT_FALSE(logInFrom("10.9.1.1", true)) << "the room is full";
}

// A flood of guesses from many addresses: the table holds the addresses that still count and
// lets the others go.
TEST_F(PasswordDoorGuardTest, AddressesLeftWithNothingAreLetGo)
{
    for (int i = 0; i < 10000; ++i) {
        const std::string address = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        Session session = Admit(address);
        ASSERT_TRUE(session);
        Fail(session);
        if (i % 100 == 99)
            m_clock->Advance(1s);
    }
    // 10,000 addresses over 100 s: a sweep comes once the table doubled or a window passed, and
    // keeps only the addresses of the last window.
    EXPECT_LE(m_guard.Addresses(), 2 * 6000u + 64);
    m_clock->Advance(1h);
    Admit("10.9.9.9");
    EXPECT_LE(m_guard.Addresses(), 64u + 1);
}

// A refused address, one at its bound and its spent guesses are traced at most once a minute
// each; every check is traced once.
TEST_F(PasswordDoorGuardTest, RefusalsAreTracedOnceAMinutePerAddress)
{
    TraceCollector trace;
    Session session = Admit("10.0.0.2");
    for (size_t i = 0; i < PasswordDoorGuard::FAILURES; ++i)
        Fail(session);
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(session.Reserve().Granted());
        EXPECT_FALSE(Admit("10.0.0.2"));
    }
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (const std::string& line : trace.lines())
            n += line.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("telnet: password check from 10.0.0.2: failed"), PasswordDoorGuard::FAILURES);
    EXPECT_EQ(count("10.0.0.2"), PasswordDoorGuard::FAILURES + 1) << "the checks and the refusal's beginning";
    m_clock->Advance(30s);
    EXPECT_FALSE(Admit("10.0.0.2"));
    EXPECT_EQ(count("10.0.0.2"), PasswordDoorGuard::FAILURES + 1);
    m_clock->Advance(30s);
    std::vector<Session> held;
    for (size_t i = 0; i < kBounds.withoutLoginPerAddress + 5; ++i)
        held.push_back(Admit("10.0.0.2"));
    EXPECT_EQ(count("no room for another session without a login from 10.0.0.2"), 1u);
}

}  // namespace
