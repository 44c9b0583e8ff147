// The console's sessions with the login asked for, on a loopback port with a clock of the test's
// own: a failed login waits in its session's thread while others are served, five failures
// refuse the address for the refusal time, an address holds four sessions without a login, and
// a session without one ends after the login time, also after its user's password changed.
#include "CSocket.h"
#include "LatchedClock.h"
#include "FakeConsoleAccounts.h"
#include "ReadExactly.h"
#include "TelnetContext.h"
#include "TelnetTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace telnettest;

const std::string kPassed = "doc*login=1 \r\n";
const std::string kFailed = "doc*login=0 \r\n";

class ConsoleLoginSessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tree.Add("Fader1").m_dwLayers = ~uint32_t(0);  // every user reaches it
        m_context.root = &m_tree.root;
        m_context.project = &m_project;
        m_context.address = "127.0.0.1";
        m_context.port = 0;
        m_context.login = TelnetLogin{true, m_accounts, std::make_shared<PasswordDoorGuard>(m_clock)};
        ASSERT_TRUE(TelnetServerStart(&m_context));
        m_port = TelnetServerPort(&m_context);
    }
    void TearDown() override { TelnetServerStop(&m_context); }

    CSocket Open()
    {
        CSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    }
    // A session past the banner.
    CSocket Connect()
    {
        CSocket socket = Open();
        EXPECT_EQ(ReadExactly(socket.Fd(), BANNER.size()), BANNER);
        return socket;
    }
    // A connection the console closes before it sends a byte.
    bool ClosedAtOnce()
    {
        CSocket socket = Open();
        return ReadExactly(socket.Fd(), 1).empty();
    }
    // Sends the lines and reads `size` bytes of replies while this thread serves the lines.
    static std::string Ask(const CSocket& socket, const std::string& lines, size_t size)
    {
        EXPECT_EQ(::send(socket.Fd(), lines.data(), lines.size(), MSG_NOSIGNAL), ssize_t(lines.size()));
        std::string reply;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            reply = ReadExactly(socket.Fd(), size);
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
        reader.join();
        return reply;
    }

    size_t Traced(const std::string& text) const
    {
        const std::vector<std::string> lines = m_trace.lines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    ConsoleTree m_tree;
    telnettest::EveryLayerProject m_project;
    TraceCollector m_trace;
    std::shared_ptr<FakeConsoleAccounts> m_accounts = std::make_shared<FakeConsoleAccounts>();
    std::shared_ptr<LatchedClock> m_clock = std::make_shared<LatchedClock>();
    TelnetContext m_context;
    uint16_t m_port = 0;
};

TEST_F(ConsoleLoginSessions, AFailedLoginWaitsInItsSessionWhileOthersAreServed)
{
    m_clock->Hold();
    CSocket guesser = Connect();
    const std::string guess = "doc*login=bob,wrong\r\n";
    ASSERT_EQ(::send(guesser.Fd(), guess.data(), guess.size(), MSG_NOSIGNAL), ssize_t(guess.size()));
    ASSERT_TRUE(pumpUntil([&] { return m_clock->Pauses() == 1; }));

    CSocket user = Connect();
    EXPECT_EQ(Ask(user, "doc*login=bob,secret\r\nFader1*gain=5\r\n", kPassed.size() + 16), kPassed + "Fader1*gain=5 \r\n");
    char byte;
    EXPECT_EQ(::recv(guesser.Fd(), &byte, 1, MSG_DONTWAIT), -1) << "the guess is answered only after its pause";

    m_clock->Release();
    EXPECT_EQ(ReadExactly(guesser.Fd(), kFailed.size()), kFailed);
}

TEST_F(ConsoleLoginSessions, FiveFailuresRefuseTheAddressForTheRefusalTime)
{
    CSocket guesser = Connect();
    std::string guesses, answers;
    for (int i = 0; i < 5; ++i) {
        guesses += "doc*login=bob,guess" + std::to_string(i) + "\r\n";
        answers += kFailed;
    }
    EXPECT_EQ(Ask(guesser, guesses, answers.size()), answers);
    EXPECT_EQ(m_clock->Pauses(), 5);
    EXPECT_EQ(Traced("failed password checks from 127.0.0.1"), 1u);

    EXPECT_EQ(Ask(guesser, "doc*login=bob,secret\r\n", 1), "") << "a refused address's login ends its session unchecked";
    EXPECT_EQ(m_accounts->checks, 5);
    EXPECT_TRUE(ClosedAtOnce());

    m_clock->Advance(60s);
    CSocket later = Connect();
    EXPECT_EQ(Ask(later, "doc*login=bob,secret\r\n", kPassed.size()), kPassed);
    EXPECT_EQ(Traced("failed password checks from 127.0.0.1"), 1u);
}

// An address holds its bound of sessions without a login; a session that logs in, and one that
// ends without a login, gives its place back.
TEST_F(ConsoleLoginSessions, AnAddressHoldsItsSessionsWithoutALoginAndGetsThemBack)
{
    std::vector<CSocket> waiting;
    for (size_t i = 0; i < PasswordDoorGuard::BOUNDS.withoutLoginPerAddress; ++i)
        waiting.push_back(Connect());
    EXPECT_TRUE(ClosedAtOnce());
    EXPECT_EQ(Ask(waiting[0], "doc*login=bob,secret\r\n", kPassed.size()), kPassed);
    CSocket another = Connect();
    EXPECT_TRUE(ClosedAtOnce());
    for (size_t round = 0; round < 3; ++round) {
        waiting.pop_back();
        ASSERT_TRUE(pumpUntil([&] {
            CSocket again = Open();
            if (ReadExactly(again.Fd(), BANNER.size()) != BANNER)
                return false;
            waiting.push_back(std::move(again));
            return true;
        })) << "the place of a session that ended without a login, round " << round;
    }
}

// Guesses in parallel sessions can't pass the budget: with four failures counted, three sessions
// guessing at once get one check between them; the others end unanswered.
TEST_F(ConsoleLoginSessions, GuessesInParallelSessionsGetOneCheckLeft)
{
    std::vector<CSocket> guessers;
    for (size_t i = 0; i < 3; ++i)
        guessers.push_back(Connect());
    std::string guesses, answers;
    for (int i = 0; i < 4; ++i) {
        guesses += "doc*login=bob,guess" + std::to_string(i) + "\r\n";
        answers += kFailed;
    }
    EXPECT_EQ(Ask(guessers[0], guesses, answers.size()), answers);
    const std::string guess = "doc*login=bob,parallel\r\n";
    for (const CSocket& guesser : guessers)
        ASSERT_EQ(::send(guesser.Fd(), guess.data(), guess.size(), MSG_NOSIGNAL), ssize_t(guess.size()));
    // Nothing runs until this thread serves the lines: every session has queued its guess or
    // ended before any is checked.
    const auto closed = [&] {
        size_t count = 0;
        for (const CSocket& guesser : guessers) {
            char byte;
            count += ::recv(guesser.Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
        }
        return count;
    };
    ASSERT_TRUE(waitWithoutServing([&] { return m_context.server->WaitingLines() + closed() == guessers.size(); }));
    std::string replies;
    ASSERT_TRUE(pumpUntil([&] {
        replies.clear();
        for (const CSocket& guesser : guessers) {
            char buffer[64];
            const ssize_t got = ::recv(guesser.Fd(), buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
            if (got > 0)
                replies.append(buffer, size_t(got));
        }
        return closed() + replies.size() / kFailed.size() == guessers.size();
    }));
    EXPECT_EQ(replies, kFailed);
    EXPECT_EQ(m_accounts->checks, 5);
}

TEST_F(ConsoleLoginSessions, ASessionWithoutALoginEndsAfterTheLoginTime)
{
    CSocket waiting = Connect();
    CSocket user = Connect();
    EXPECT_EQ(Ask(user, "doc*login=bob,secret\r\n", kPassed.size()), kPassed);
    m_clock->Advance(30s);
    EXPECT_TRUE(ReadExactly(waiting.Fd(), 1).empty());
    EXPECT_EQ(Ask(user, "Fader1*gain=2\r\n", 16), "Fader1*gain=2 \r\n");

    // Logged out by a password change, the session has the login time again.
    m_accounts->ChangePassword("bob", "changed");
    EXPECT_EQ(Ask(user, "Fader1*gain=3\r\n", 14), "Fader1*gain=\r\n");
    EXPECT_EQ(m_tree.Object("Fader1").values["gain"], "2");
    m_clock->Advance(30s);
    EXPECT_TRUE(ReadExactly(user.Fd(), 1).empty());
}

}  // namespace
