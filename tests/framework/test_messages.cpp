// Message delivery to object windows across threads, and the waits that must not deadlock.

#include "MessageParams.h"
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
#include <numeric>
#include <thread>
#include <vector>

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

// A call that another thread queues runs on the user-interface thread, after the worker's writes;
// one whose context is destroyed first goes unrun. The worker's flag is relaxed, so that the
// thread sanitizer sees no order but the hand-over's own: a call freed here unrun, or run, without
// it is a race with the worker that made its captures.
TEST(Messages, QueuedCallRunsOnUiThreadOrGoesWithItsContext)
{
    auto context = std::make_unique<QObject>();
    std::atomic<bool> queued{false};
    bool droppedRan = false;
    int sum = 0;
    std::thread::id ranOn;
    bool bothQueued = false;
    std::thread worker([&, target = context.get()] {
        const std::vector<int> made(64, 1);
        bothQueued = a_QueueToUiThread(target, [made, &droppedRan] { droppedRan = true; }) &&
                     a_QueueToUiThread([made, &sum, &ranOn] {
                         sum = std::accumulate(made.begin(), made.end(), 0);
                         ranOn = std::this_thread::get_id();
                     });
        queued.store(true, std::memory_order_relaxed);
    });
    while (!queued.load(std::memory_order_relaxed))
        std::this_thread::yield();
    context.reset();
    ASSERT_TRUE(pumpUntil([&] { return sum != 0; }));
    worker.join();
    EXPECT_TRUE(bothQueued);
    EXPECT_EQ(sum, 64);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(droppedRan);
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

// The wait asks again until its time is up: a wait that gave up at once would ask only once.
TEST(Messages, WaitServingTimesOut)
{
    int asked = 0;
    EXPECT_FALSE(a_WaitServing([&] { return ++asked, false; }, 100));
    EXPECT_GE(asked, 2);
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

// An event queued behind the senders' calls runs after at most one batch of them. A batch takes
// the calls that arrive while it runs too: a sender answered early may send again within it.
TEST_F(ServingUnderLoad, QueuedEventRunsWithinOneBatch)
{
    startSending();
    const int before = window.calls;
    int atEvent = -1;
    QMetaObject::invokeMethod(
        qApp, [&] { atEvent = window.calls; }, Qt::QueuedConnection);
    ASSERT_TRUE(pumpUntil([&] { return atEvent >= 0; }));
    EXPECT_LE(atEvent - before, int(SENDS_PER_TURN));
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
    EXPECT_LE(atTimer - before, 4 * int(SENDS_PER_TURN));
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
TEST(WindowData, TextAnswersAreCutToTheAskersBuffer)
{
    const struct {
        const char* message;
        LRESULT (*answer)(LPARAM, const char*);
        size_t size;
    } cases[] = {{"display name", a_AnswerDisplayName, DISPLAYNAME_SIZE}, {"caption", a_AnswerCaption, CAPTION_SIZE}};
    for (const auto& c : cases) {
        std::vector<char> buffer(c.size + 8, '#');
        const std::string text(c.size + 40, 'n');
        EXPECT_EQ(c.answer(reinterpret_cast<LPARAM>(buffer.data()), text.c_str()), 1) << c.message;
        EXPECT_EQ(std::string(buffer.data()), text.substr(0, c.size - 1)) << c.message;
        EXPECT_EQ(std::string(buffer.data() + c.size, 8), std::string(8, '#')) << c.message;
        EXPECT_EQ(c.answer(0, "doc"), 0) << c.message << ": no buffer";
    }
}

// The addresses the framework's messages carry arrive whole, also when a worker sends them and
// they cross to the user-interface thread, and an address answered comes back whole.
TEST(WindowData, AddressesCrossMessagesWhole)
{
    static constexpr const char* KEYWORDS[] = {"gain", nullptr};
    struct Receiver : QWidget, CObjectWindow {
        Receiver() : CObjectWindow(this) {}
        LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
        {
            if (message == WM_APP_CHANGED)
                changed = a_ChangedObject(lParam);
            else if (message == WM_APP_OWNPROPDLG)
                *a_PropertyWindowField(lParam) = this;
            else if (message == WM_APP_EXTENDMENU)
                menu = a_MenuToExtend(lParam);
            else if (message == WM_APP_KEYWORDLIST)
                return a_AnswerPointer(KEYWORDS);
            return 0;
        }
        HOSTINFO* changed = nullptr;
        HMENU menu = nullptr;
    } receiver;
    HOSTINFO object;
    HWND field = nullptr;
    auto* menu = reinterpret_cast<HMENU>(uintptr_t(0x1000));  // never used as a menu
    const char* const* keywords = nullptr;
    Worker worker([&] {
        a_SendPointer(&receiver, WM_APP_CHANGED, 0, &object);
        a_SendPointer(&receiver, WM_APP_OWNPROPDLG, 0, &field);
        a_SendPointer(&receiver, WM_APP_EXTENDMENU, 0, menu);
        keywords = a_PointerOf<const char* const>(a_SendPointer(&receiver, WM_APP_KEYWORDLIST, 0, nullptr));
    });
    ASSERT_TRUE(worker.joinServing());
    EXPECT_EQ(receiver.changed, &object);
    EXPECT_EQ(field, &receiver);
    EXPECT_EQ(receiver.menu, menu);
    EXPECT_EQ(keywords, KEYWORDS);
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
