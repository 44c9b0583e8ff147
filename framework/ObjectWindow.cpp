// Object windows and message delivery. Every window the framework knows has a record; messages
// find their target through it at delivery time, so a window that is gone answers 0 instead of
// being called. Calls from other threads run on the user-interface thread.

#include "ObjectWindow.h"
#include "SanitizerHandOver.h"
#include "basalt.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// ---- window records -------------------------------------------------------------------------

struct WindowRecord {
    CObjectWindow* object = nullptr;  // null for a plain widget that only carries data
    uint64_t serial = 0;              // tells a new window at a reused address from the old one
    std::string className;
    uint32_t style = 0;
    bool watched = false;             // plain widget: its destroyed() signal removes the record
};

std::mutex g_windowsMutex;
std::unordered_map<QWidget*, WindowRecord> g_windows;
uint64_t g_nextSerial = 1;
// Counts up whenever an object window goes or takes over a handle that had one: a sender's memory
// of a window (WindowTarget) holds while it stands still. A window on a handle of its own leaves
// it, so the memories of a page hold while the page grows. Starts above 0, so a blank memory
// never holds.
std::atomic<uint64_t> g_windowsChanged{1};

// The target of a message as seen when the message was sent.
struct Target {
    QWidget* window = nullptr;
    uint64_t serial = 0;
};

Target Lookup(HWND window)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    auto it = g_windows.find(window);
    if (it == g_windows.end() || !it->second.object)
        return {};
    return {window, it->second.serial};
}

// The object window registered for `window` now, null when there is none.
CObjectWindow* ObjectOf(HWND window)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    auto it = g_windows.find(window);
    return it == g_windows.end() ? nullptr : it->second.object;
}

// The object window of a target if it is still the same window.
CObjectWindow* Resolve(const Target& target)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    auto it = g_windows.find(target.window);
    if (it == g_windows.end() || it->second.serial != target.serial)
        return nullptr;
    return it->second.object;
}

// Record for data of a window; a plain widget gets its record dropped when it is destroyed.
WindowRecord& RecordFor(QWidget* window)
{
    auto [it, inserted] = g_windows.try_emplace(window);
    if (inserted)
        it->second.serial = g_nextSerial++;
    if (!it->second.object && !it->second.watched) {
        it->second.watched = true;
        QObject::connect(window, &QObject::destroyed, [window] {
            std::lock_guard<std::mutex> lock(g_windowsMutex);
            auto found = g_windows.find(window);
            if (found != g_windows.end() && !found->second.object)
                g_windows.erase(found);
        });
    }
    return it->second;
}

// ---- threads ----------------------------------------------------------------------------------

// No thread until one is marked. Read on every message, so without a lock.
std::atomic<std::thread::id> g_uiThread;

// A call on its way to the user-interface thread. Qt carries it there, and frees it on whichever
// thread lets go of it last, under a lock and a count that ThreadSanitizer cannot see; so the call
// tells of each hand-over on its own address. The sending thread releases it as it moves the call
// into what Qt queues, the last it writes there; the user-interface thread acquires it before the
// call runs and releases it after; the thread that frees the call, run or unrun, acquires it.
class QueuedCall {
public:
    explicit QueuedCall(std::function<void()> call) : m_call(std::move(call)) {}
    QueuedCall(QueuedCall&& other) noexcept : m_call(std::move(other.m_call)) { HandOverRelease(this); }
    ~QueuedCall() { HandOverAcquire(this); }
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;
    QueuedCall& operator=(QueuedCall&&) = delete;

    void operator()()
    {
        HandOverAcquire(this);
        m_call();
        HandOverRelease(this);
    }

private:
    std::function<void()> m_call;
};

// ---- calls waiting for the user-interface thread ----------------------------------------------

// What became of a call. A sender that finds its call unanswered marks it sleeping and sleeps on
// this word alone, so the answer wakes it once and it takes no lock on the way out.
enum SendState : int { SEND_WAITING, SEND_SLEEPING, SEND_ANSWERED, SEND_DROPPED };

// The sender sleeps in the kernel until the word changes; no spinning or yielding before, which on
// a busy machine only takes turns from the thread that is to answer.
void SleepWhile(std::atomic<int>& word, int value)
{
    static_assert(sizeof(std::atomic<int>) == sizeof(int));
    while (word.load(std::memory_order_acquire) == value)
        ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void WakeSleeper(std::atomic<int>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

struct PendingSend {
    Target target;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<int> state{SEND_WAITING};
    bool wakesNext = false;  // woken by the chain: wakes the next answered sleeper when it leaves
};

std::mutex g_sendMutex;
std::condition_variable g_sendQueued;  // the queue turned non-empty (wakes a_WaitServing)
std::deque<std::shared_ptr<PendingSend>> g_pending;
std::vector<std::shared_ptr<PendingSend>> g_serving;  // out of the queue, window procedure running
bool g_turnQueued = false;  // a serving turn waits in the application's event queue, or runs
std::atomic<bool> g_shutdown{false};  // written under g_sendMutex, read on every message
// Answered senders still asleep. Waking a thread is the dearest step of a call; the
// user-interface thread wakes only the first of them, and each woken sender wakes the next on its
// way out, so the serving thread goes on with the next call while the senders wake each other.
std::deque<std::shared_ptr<PendingSend>> g_toWake;
bool g_chainRuns = false;  // a woken sender will wake the next one

bool IsShutDown()
{
    return g_shutdown.load(std::memory_order_acquire);
}

LRESULT Deliver(const Target& target, UINT message, WPARAM wParam, LPARAM lParam)
{
    CObjectWindow* object = Resolve(target);
    return object ? object->WindowProc(message, wParam, lParam) : 0;
}

void ServeTurn();

// Queues a serving turn; without an application the calls wait for a_ServePendingSends.
void QueueTurn()
{
    if (!a_QueueToUiThread(&ServeTurn)) {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        g_turnQueued = false;
    }
}

// One turn of the event loop's serving: a bounded batch, then a new turn behind the events that
// arrived meanwhile if calls are still waiting.
void ServeTurn()
{
    // Nothing served with calls waiting: this is not the user-interface thread, whose own waits
    // serve them; queuing again would only spin.
    const bool served = a_ServePendingSends() > 0;
    bool again = false;
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        again = served && !g_pending.empty();
        g_turnQueued = again;
    }
    if (again)
        QueueTurn();
}

void LeaveChain(PendingSend& call);

// The calling thread's call record: reused while no queue or serving turn holds it any more, so a
// worker that sends again and again allocates nothing per call.
std::shared_ptr<PendingSend> FreeRecord()
{
    thread_local std::shared_ptr<PendingSend> record;
    if (!record || record.use_count() != 1)
        record = std::make_shared<PendingSend>();
    return record;
}

LRESULT SendFromWorker(const Target& target, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<PendingSend> call = FreeRecord();
    call->target = target;
    call->message = message;
    call->wParam = wParam;
    call->lParam = lParam;
    call->result = 0;
    call->state.store(SEND_WAITING, std::memory_order_relaxed);
    bool first = false;
    bool queueTurn = false;
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        if (g_shutdown)
            return 0;
        first = g_pending.empty();
        g_pending.push_back(call);
        queueTurn = !g_turnQueued;
        g_turnQueued = true;
    }
    if (first)
        g_sendQueued.notify_all();
    if (queueTurn)
        QueueTurn();

    int waiting = SEND_WAITING;
    if (call->state.compare_exchange_strong(waiting, SEND_SLEEPING, std::memory_order_acq_rel)) {
        SleepWhile(call->state, SEND_SLEEPING);
        LeaveChain(*call);
    }
    return call->state.load(std::memory_order_acquire) == SEND_ANSWERED ? call->result : 0;
}

// Under g_sendMutex: takes the next sleeper to wake and hands it the chain; null (and the chain
// ends) when none is left.
std::shared_ptr<PendingSend> NextToWake()
{
    if (g_toWake.empty()) {
        g_chainRuns = false;
        return nullptr;
    }
    std::shared_ptr<PendingSend> next = std::move(g_toWake.front());
    g_toWake.pop_front();
    next->wakesNext = true;
    g_chainRuns = true;
    return next;
}

// A sender that slept leaves: out of the list if it woke before the chain reached it, and the
// next sleeper woken if the chain woke it.
void LeaveChain(PendingSend& call)
{
    std::shared_ptr<PendingSend> next;
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        auto it = std::find_if(g_toWake.begin(), g_toWake.end(),
                               [&](const std::shared_ptr<PendingSend>& entry) { return entry.get() == &call; });
        if (it != g_toWake.end())
            g_toWake.erase(it);
        if (call.wakesNext) {
            call.wakesNext = false;
            next = NextToWake();
        }
    }
    if (next)
        WakeSleeper(next->state);
}

// Ends a call's wait at the shutdown: its sender returns 0, woken at once.
void Drop(PendingSend& call)
{
    int state = call.state.load(std::memory_order_acquire);
    while ((state == SEND_WAITING || state == SEND_SLEEPING) &&
           !call.state.compare_exchange_weak(state, SEND_DROPPED, std::memory_order_acq_rel)) {
    }
    if (state == SEND_SLEEPING)
        WakeSleeper(call.state);
}

// A sleeping sender joins the chain of those to wake; the first starts it. A call dropped by the
// shutdown keeps its 0.
void Answer(const std::shared_ptr<PendingSend>& call, LRESULT result)
{
    std::shared_ptr<PendingSend> wake;
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        auto it = std::find(g_serving.rbegin(), g_serving.rend(), call);
        if (it != g_serving.rend())
            g_serving.erase(std::next(it).base());
        call->result = result;
        int state = call->state.load(std::memory_order_acquire);
        while ((state == SEND_WAITING || state == SEND_SLEEPING) &&
               !call->state.compare_exchange_weak(state, SEND_ANSWERED, std::memory_order_acq_rel)) {
        }
        if (state == SEND_SLEEPING) {
            g_toWake.push_back(call);
            if (!g_chainRuns)
                wake = NextToWake();
        }
    }
    if (wake)
        WakeSleeper(wake->state);
}

}  // namespace

// ---- CObjectWindow ----------------------------------------------------------------------------

CObjectWindow::CObjectWindow(QWidget* self) : m_self(self)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    WindowRecord& record = g_windows[self];
    if (record.object)
        g_windowsChanged.fetch_add(1, std::memory_order_acq_rel);
    record.object = this;
    record.serial = g_nextSerial++;
}

CObjectWindow::~CObjectWindow()
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    auto it = g_windows.find(m_self);
    if (it != g_windows.end() && it->second.object == this)
        g_windows.erase(it);
    g_windowsChanged.fetch_add(1, std::memory_order_acq_rel);
}

// ---- threads ----------------------------------------------------------------------------------

bool a_IsUiThread()
{
    if (const std::thread::id marked = g_uiThread.load(std::memory_order_acquire); marked != std::thread::id())
        return marked == std::this_thread::get_id();
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application and a marked thread every caller counts as the user-interface thread.
    return !app || app->thread() == QThread::currentThread();
}

void a_SetUiThread()
{
    g_uiThread.store(std::this_thread::get_id(), std::memory_order_release);
}

bool a_QueueToUiThread(std::function<void()> call)
{
    return a_QueueToUiThread(QCoreApplication::instance(), std::move(call));
}

bool a_QueueToUiThread(QObject* context, std::function<void()> call)
{
    if (!context || !QCoreApplication::instance())
        return false;
    return QMetaObject::invokeMethod(context, QueuedCall(std::move(call)), Qt::QueuedConnection);
}

// ---- messages ---------------------------------------------------------------------------------

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsShutDown())
        return 0;
    if (a_IsUiThread()) {
        // Windows go on this thread only: the window found is the one called, with one look-up.
        CObjectWindow* object = ObjectOf(window);
        return object ? object->WindowProc(message, wParam, lParam) : 0;
    }
    Target target = Lookup(window);
    if (!target.window)
        return 0;
    return SendFromWorker(target, message, wParam, lParam);
}

LRESULT a_SendRemembered(WindowTarget& target, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsShutDown())
        return 0;
    if (!a_IsUiThread())
        return SendMessage(window, message, wParam, lParam);
    // Object windows come and go on this thread only: unchanged since the memory was taken, the
    // window remembered is the one registered now.
    if (target.window != window || !target.object ||
        target.changed != g_windowsChanged.load(std::memory_order_acquire))
        a_RememberWindow(target, window);
    return target.object ? target.object->WindowProc(message, wParam, lParam) : 0;
}

void a_RememberWindow(WindowTarget& target, HWND window)
{
    // The count is read before the look-up: a window that goes meanwhile leaves a memory that
    // does not hold.
    const uint64_t changed = g_windowsChanged.load(std::memory_order_acquire);
    target = WindowTarget{window, window ? ObjectOf(window) : nullptr, changed};
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Target target = Lookup(window);
    if (!target.window || IsShutDown())
        return FALSE;
    bool queued = a_QueueToUiThread([target, message, wParam, lParam] {
        if (!IsShutDown())
            Deliver(target, message, wParam, lParam);
    });
    return queued ? TRUE : FALSE;
}

int a_ServePendingSends()
{
    if (!a_IsUiThread())
        return 0;
    // Calls that arrive while the turn runs are taken too, up to the bound: a sender answered
    // early sends its next call while the others are served, and it waits for no other wake.
    int served = 0;
    for (; size_t(served) < SENDS_PER_TURN; ++served) {
        std::shared_ptr<PendingSend> call;
        {
            std::lock_guard<std::mutex> lock(g_sendMutex);
            if (g_pending.empty())
                break;
            call = std::move(g_pending.front());
            g_pending.pop_front();
            g_serving.push_back(call);
        }
        // The window procedure may itself wait and serve; the call is out of the queue by now.
        Answer(call, Deliver(call->target, call->message, call->wParam, call->lParam));
    }
    return served;
}

size_t a_PendingSendCount()
{
    std::lock_guard<std::mutex> lock(g_sendMutex);
    return g_pending.size();
}

bool a_WaitServing(const std::function<bool()>& done, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const bool ui = a_IsUiThread();
    for (;;) {
        if (ui)
            a_ServePendingSends();
        if (done())
            return true;
        if (timeoutMs >= 0 && Clock::now() >= deadline)
            return false;
        if (ui && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Sleep briefly, but wake at once when a worker queues a call.
        std::unique_lock<std::mutex> lock(g_sendMutex);
        g_sendQueued.wait_for(lock, std::chrono::milliseconds(2), [] { return !g_pending.empty(); });
    }
}

void a_ShutdownMessages()
{
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        g_shutdown = true;
        for (auto& call : g_pending)
            Drop(*call);
        g_pending.clear();
        // Senders whose call is running return 0 at once, as every sender after shutdown.
        for (auto& call : g_serving)
            Drop(*call);
    }
    g_sendQueued.notify_all();
}

void a_RestartMessages()
{
    std::lock_guard<std::mutex> lock(g_sendMutex);
    g_shutdown = false;
    g_turnQueued = false;  // a turn queued before may have died with its application
}

// ---- window data ------------------------------------------------------------------------------

bool a_IsWindow(HWND window)
{
    if (!window)
        return false;
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    return g_windows.count(window) != 0;
}

std::string a_GetWindowClassName(HWND window)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    auto it = g_windows.find(window);
    return it == g_windows.end() ? std::string() : it->second.className;
}

uint32_t a_GetWindowStyle(HWND window)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    auto it = g_windows.find(window);
    return it == g_windows.end() ? 0 : it->second.style;
}

void a_SetWindowStyle(HWND window, uint32_t style)
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    RecordFor(window).style = style;
}

void a_SetWindowClassName(HWND window, const std::string& className)
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    RecordFor(window).className = className;
}

std::string a_GetDisplayName(HWND window, const std::string& fallback)
{
    char name[DISPLAYNAME_SIZE] = {};
    if (!window || !a_SendPointer(window, WM_APP_DISPLAYNAME, 0, name) || !*name)
        return fallback;
    return std::string(name, strnlen(name, sizeof name));
}

LRESULT a_AnswerDisplayName(LPARAM buffer, const char* name)
{
    if (!buffer)
        return 0;
    snprintf(reinterpret_cast<char*>(buffer), DISPLAYNAME_SIZE, "%s", name ? name : "");
    return 1;
}

LRESULT a_SendPointer(HWND window, UINT message, WPARAM wParam, const void* pointer)
{
    return SendMessage(window, message, wParam, reinterpret_cast<LPARAM>(pointer));
}
