// The console's sessions with the login asked for, on a loopback port with a clock of the test's
// own: a failed login waits in its session's thread while others are served, five failures
// refuse the address for the refusal time, an address holds four sessions without a login, and
// a session without one ends after the login time, also after its user's password changed.
#include "CSocket.h"
#include "ConsoleClock.h"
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
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace telnettest;

// Time moves when the test says; with Hold() a pause waits until Release() (or the stop).
class LatchedClock : public ConsoleClock {
public:
    TimePoint Now() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }

    void Pause(std::chrono::milliseconds, const std::function<bool()>& stopping) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_pauses;
        while (m_held && !stopping())
            m_released.wait_for(lock, 10ms);
    }

    void Advance(std::chrono::seconds time)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += time;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }
    int Pauses() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pauses;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    TimePoint m_now = TimePoint{} + 1h;
    bool m_held = false;
    int m_pauses = 0;
};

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
        m_context.login = TelnetLogin{true, m_accounts, m_clock};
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
    EXPECT_EQ(Traced("failed logins from 127.0.0.1"), 1u);

    EXPECT_EQ(Ask(guesser, "doc*login=bob,secret\r\n", 1), "") << "a refused address's login ends its session unchecked";
    EXPECT_EQ(m_accounts->checks, 5);
    EXPECT_TRUE(ClosedAtOnce());

    m_clock->Advance(60s);
    CSocket later = Connect();
    EXPECT_EQ(Ask(later, "doc*login=bob,secret\r\n", kPassed.size()), kPassed);
    EXPECT_EQ(Traced("failed logins from 127.0.0.1"), 1u);
}

TEST_F(ConsoleLoginSessions, AnAddressHoldsFourSessionsWithoutALogin)
{
    std::vector<CSocket> waiting;
    for (int i = 0; i < 4; ++i)
        waiting.push_back(Connect());
    EXPECT_TRUE(ClosedAtOnce());
    EXPECT_EQ(Ask(waiting[0], "doc*login=bob,secret\r\n", kPassed.size()), kPassed);
    CSocket fifth = Connect();
    EXPECT_TRUE(ClosedAtOnce());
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
