// Message delivery to object windows across threads, and the waits that must not deadlock.

#include "TestSupport.h"
#include "basalt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>

namespace {

constexpr UINT WM_PROBE = WM_APP + 0x100;

// Answers lParam + 1 and notes where and how often it ran.
class ProbeWindow : public QWidget, public CObjectWindow {
public:
    ProbeWindow() : CObjectWindow(this) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != WM_PROBE)
            return 0;
        calls++;
        thread = std::this_thread::get_id();
        lastParam = lParam;
        return lParam + 1;
    }
    std::atomic<int> calls{0};
    std::thread::id thread;
    LPARAM lastParam = 0;
};

// Runs `work` on a worker; the user-interface thread joins it while serving its sends.
class Worker {
public:
    explicit Worker(std::function<void()> work)
        : m_thread([this, work = std::move(work)] {
              work();
              m_finished = true;
          })
    {
    }
    ~Worker()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool joinServing(int timeoutMs = UNTIL_DONE)
    {
        bool done = a_WaitServing([this] { return m_finished.load(); }, timeoutMs);
        if (done)
            m_thread.join();
        return done;
    }
    bool finished() const { return m_finished; }

private:
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

TEST(Messages, SendOnUiThreadCallsDirectly)
{
    ProbeWindow window;
    EXPECT_EQ(SendMessage(&window, WM_PROBE, 0, 41), 42);
    EXPECT_EQ(window.calls, 1);
    EXPECT_TRUE(a_IsWindow(&window));
}

TEST(Messages, SendFromWorkerRunsOnUiThread)
{
    ProbeWindow window;
    LRESULT answer = 0;
    Worker worker([&] { answer = SendMessage(&window, WM_PROBE, 0, 7); });
    ASSERT_TRUE(worker.joinServing());
    EXPECT_EQ(answer, 8);
    EXPECT_EQ(window.thread, std::this_thread::get_id());
}

TEST(Messages, SendFromWorkerIsServedByTheEventLoop)
{
    ProbeWindow window;
    std::atomic<LRESULT> answer{0};
    Worker worker([&] { answer = SendMessage(&window, WM_PROBE, 0, 1); });
    ASSERT_TRUE(pumpUntil([&] { return worker.finished(); }));
    EXPECT_EQ(answer, 2);
}

TEST(Messages, PostIsDeliveredLaterOnUiThread)
{
    ProbeWindow window;
    std::atomic<BOOL> posted{FALSE};
    std::thread([&] { posted = PostMessage(&window, WM_PROBE, 0, 5); }).join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(window.calls, 0);
    ASSERT_TRUE(pumpUntil([&] { return window.calls == 1; }));
    EXPECT_EQ(window.lastParam, 5);
    EXPECT_EQ(window.thread, std::this_thread::get_id());
}

TEST(Messages, GoneWindowAnswersZero)
{
    auto window = std::make_unique<ProbeWindow>();
    HWND hwnd = window.get();
    ASSERT_TRUE(PostMessage(hwnd, WM_PROBE, 0, 1));  // delivered after the window is gone
    window.reset();
    EXPECT_FALSE(a_IsWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, WM_PROBE, 0, 1), 0);
    EXPECT_FALSE(PostMessage(hwnd, WM_PROBE, 0, 1));
    LRESULT fromWorker = -1;
    Worker worker([&] { fromWorker = SendMessage(hwnd, WM_PROBE, 0, 1); });
    ASSERT_TRUE(worker.joinServing());
    EXPECT_EQ(fromWorker, 0);
    pumpUntil([] { return false; }, 50);  // the stale post runs into nothing
}

// The window dies while a worker's send is still queued: the send answers 0.
TEST(Messages, WindowDestroyedWhileSendIsQueued)
{
    auto window = std::make_unique<ProbeWindow>();
    HWND hwnd = window.get();
    LRESULT answer = -1;
    Worker worker([&] { answer = SendMessage(hwnd, WM_PROBE, 0, 1); });
    EXPECT_TRUE(waitForQueuedSend());
    window.reset();
    ASSERT_TRUE(worker.joinServing());
    EXPECT_EQ(answer, 0);
}

// A stop function on the user-interface thread joins a worker that keeps sending to it.
TEST(Messages, StopWhileWorkerSendsDoesNotDeadlock)
{
    ProbeWindow window;
    std::atomic<bool> running{true};
    std::atomic<int> sent{0};
    Worker worker([&] {
        while (running) {
            SendMessage(&window, WM_PROBE, 0, 0);
            sent++;
        }
    });
    while (window.calls == 0 && sent == 0)
        a_ServePendingSends();
    running = false;  // the worker is blocked in, or about to enter, a send
    EXPECT_TRUE(worker.joinServing());
}

TEST(Messages, ShutdownReleasesBlockedSender)
{
    ProbeWindow window;
    auto answer = std::async(std::launch::async, [&] { return SendMessage(&window, WM_PROBE, 0, 1); });
    EXPECT_TRUE(waitForQueuedSend());
    a_ShutdownMessages();
    // The later tests of this process need delivery back, also when this one fails early.
    struct Restart {
        ~Restart() { a_RestartMessages(); }
    } restart;
    EXPECT_EQ(answer.get(), 0);
    EXPECT_EQ(SendMessage(&window, WM_PROBE, 0, 1), 0);
    EXPECT_FALSE(PostMessage(&window, WM_PROBE, 0, 1));
    pumpUntil([] { return false; }, 30);
    EXPECT_EQ(window.calls, 0);
    a_RestartMessages();
    EXPECT_EQ(SendMessage(&window, WM_PROBE, 0, 1), 2);
}

TEST(Messages, WaitServingTimesOut)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(a_WaitServing([] { return false; }, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// Workers that keep sending to one window while the user-interface thread runs its event loop.
class ServingUnderLoad : public ::testing::Test {
protected:
    static constexpr int SENDERS = 8;
    static constexpr int MOST_SENDS_EACH = 4000;

    void SetUp() override { QCoreApplication::processEvents(); }  // nothing of earlier tests waits
    void TearDown() override
    {
        stop = true;
        for (auto& sender : senders)
            EXPECT_TRUE(sender->joinServing());
    }

    // Starts the senders; each sends until told to stop or until it has sent its most.
    void startSending()
    {
        for (int i = 0; i < SENDERS; ++i)
            senders.push_back(std::make_unique<Worker>([this] {
                for (int n = 0; !stop && n < MOST_SENDS_EACH; ++n) {
                    SendMessage(&window, WM_PROBE, 0, 0);
                    if (n == 0)
                        firstAnswered.count_down();
                }
                if (!stop)
                    ranOut = true;
            }));
        ASSERT_TRUE(pumpUntil([this] { return firstAnswered.try_wait(); }));
    }

    ProbeWindow window;
    std::atomic<bool> stop{false};
    std::atomic<bool> ranOut{false};
    std::latch firstAnswered{SENDERS};
    std::vector<std::unique_ptr<Worker>> senders;
};

// An event queued behind the senders' calls runs after at most one batch of them.
TEST_F(ServingUnderLoad, QueuedEventRunsWithinOneBatch)
{
    startSending();
    const int before = window.calls;
    int atEvent = -1;
    QMetaObject::invokeMethod(
        qApp, [&] { atEvent = window.calls; }, Qt::QueuedConnection);
    ASSERT_TRUE(pumpUntil([&] { return atEvent >= 0; }));
    EXPECT_LE(atEvent - before, SENDERS);
    EXPECT_FALSE(ranOut);
}

// A timer that is due fires after at most a few batches, while the senders keep sending.
TEST_F(ServingUnderLoad, DueTimerFiresWithinAFewBatches)
{
    startSending();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    int atTimer = -1;
    QObject::connect(&timer, &QTimer::timeout, [&] { atTimer = window.calls; });
    const int before = window.calls;
    timer.start();
    ASSERT_TRUE(pumpUntil([&] { return atTimer >= 0; }));
    EXPECT_LE(atTimer - before, 4 * SENDERS);
    EXPECT_FALSE(ranOut) << "the timer waited until the senders had sent their most";
}

// Counts the events that reach the application object.
class EventCounter : public QObject {
public:
    EventCounter() { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
    int count = 0;
};

// Calls that wait together are served by one queued turn, not one event each.
TEST(Serving, OneTurnIsQueuedForAllWaitingCalls)
{
    constexpr int SENDERS = 8;
    QCoreApplication::processEvents();
    ProbeWindow window;
    EventCounter events;
    std::vector<std::unique_ptr<Worker>> senders;
    for (int i = 0; i < SENDERS; ++i)
        senders.push_back(std::make_unique<Worker>([&] { SendMessage(&window, WM_PROBE, 0, 0); }));
    while (a_PendingSendCount() < size_t(SENDERS))
        std::this_thread::yield();
    events.count = 0;
    ASSERT_TRUE(pumpUntil([&] { return window.calls == SENDERS; }));
    EXPECT_EQ(events.count, 1);
    for (auto& sender : senders)
        EXPECT_TRUE(sender->joinServing());
}

// Senders answered in one turn wake each other: every one of many calls from many senders gets
// its own answer, in the order each sender made them, whichever sender woke the next.
TEST(Serving, EveryCallOfManySendersGetsItsOwnAnswer)
{
    constexpr int SENDERS = 8;
    constexpr int CALLS = 500;
    ProbeWindow window;
    std::atomic<int> wrong{0};
    std::vector<std::unique_ptr<Worker>> senders;
    for (int s = 0; s < SENDERS; ++s)
        senders.push_back(std::make_unique<Worker>([&, s] {
            for (int i = 0; i < CALLS; ++i) {
                const LPARAM sent = LPARAM(s) * 100000 + i;
                if (SendMessage(&window, WM_PROBE, 0, sent) != sent + 1)
                    ++wrong;
            }
        }));
    ASSERT_TRUE(pumpUntil([&] { return window.calls == SENDERS * CALLS; }));
    for (auto& sender : senders)
        EXPECT_TRUE(sender->joinServing());
    EXPECT_EQ(wrong, 0);
}

// A window's answer to the display-name question stays inside the asker's buffer.
TEST(WindowData, DisplayNameAnswerIsCutToTheBuffer)
{
    std::array<char, DISPLAYNAME_SIZE + 8> buffer;
    buffer.fill('#');
    const std::string name(DISPLAYNAME_SIZE + 40, 'n');
    EXPECT_EQ(a_AnswerDisplayName(reinterpret_cast<LPARAM>(buffer.data()), name.c_str()), 1);
    EXPECT_EQ(std::string(buffer.data()), name.substr(0, DISPLAYNAME_SIZE - 1));
    EXPECT_EQ(std::string(buffer.data() + DISPLAYNAME_SIZE, 8), std::string(8, '#'));
    EXPECT_EQ(a_AnswerDisplayName(0, "doc"), 0) << "no buffer";
}

TEST(WindowData, ClassNameAndStyleLiveWithTheWindow)
{
    auto widget = std::make_unique<QWidget>();
    HWND hwnd = widget.get();
    a_SetWindowClassName(hwnd, "PLAIN");
    a_SetWindowStyle(hwnd, WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(a_GetWindowClassName(hwnd), "PLAIN");
    EXPECT_EQ(a_GetWindowStyle(hwnd), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(SendMessage(hwnd, WM_PROBE, 0, 1), 0);  // not an object window
    widget.reset();
    EXPECT_EQ(a_GetWindowClassName(hwnd), "");
    EXPECT_EQ(a_GetWindowStyle(hwnd), 0u);
    EXPECT_FALSE(a_IsWindow(hwnd));
}

}  // namespace
