#pragma once
// The thread of an object that talks to a device or a peer (a socket, a serial line, a resolver,
// an outside program). Its owner starts it with a body and stops it; the stop is a signal (an
// eventfd) that every wait of the body watches beside what it waits for, so it ends the wait at
// once whatever the peer does: a peer that never sends, never reads, or a resolver that never
// answers holds a stop for no longer than the body takes to leave. The body blocks only in the
// waits below, or in waits of its own that watch StopFd(); it never waits on the user-interface
// thread, so joining it there cannot deadlock. The destructor stops and joins, so the thread never
// outlives its owner; a stop, a join or the destructor returns only once the body has ended,
// whichever thread joins it.
//
// Timed waits run on a tick source (milliseconds that may wrap), so a test that moves the
// framework's tick count by hand ends them in its own time; a look at the source is taken at least
// every 20 ms. A wake (from any thread) ends the current or the next wait without stopping the
// body, so that it can look at a request. Observers tell tests when a wait begins, when the stop
// ended one, and when a call waits for another thread's join.

#include "CStopEvent.h"
#include "basalt_export.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

class BASALT_EXPORT CDeviceWorker {
public:
    enum class Result { Ready, Woken, Stopped, TimedOut, Failed };
    // A wait that only readiness, a wake or the stop ends.
    static constexpr uint32_t kForever = std::numeric_limits<uint32_t>::max();
    using TickSource = uint32_t (*)();
    // Told the length of each wait as it begins, on the worker's thread.
    using WaitObserver = std::function<void(uint32_t ms)>;
    // Told on the worker's thread when the stop ended a wait of the body.
    using StopObserver = std::function<void()>;
    // Told on the calling thread when a stop, a join or the destructor finds another thread
    // joining the body and waits for it.
    using JoinObserver = std::function<void()>;

    // The steady clock in milliseconds.
    static uint32_t SteadyTicks();

    explicit CDeviceWorker(TickSource ticks = SteadyTicks);
    // Stops the body and waits for it.
    ~CDeviceWorker();
    CDeviceWorker(const CDeviceWorker&) = delete;
    CDeviceWorker& operator=(const CDeviceWorker&) = delete;

    // Runs `body` on a new thread unless one is there, or no stop signal could be made for it
    // (then false: a body that no stop could end is never started). The stop is cleared first.
    bool Start(std::function<void()> body);
    // Asks the body to stop and waits until it has ended, also while another thread joins it;
    // nothing when no thread is there. Not from the worker's own thread.
    void Stop();
    // Asks the body to stop without waiting for it.
    void RequestStop();
    // Waits until the body has ended by itself (a stop may still be asked meanwhile); then no
    // stop is pending. While another thread joins the body, waits until that join has ended.
    void Join();
    // True from Start until the thread is joined.
    bool Running() const;
    bool StopRequested() const { return m_stopRequested.load(); }
    // Readable once a stop is asked, until the body is joined: for waits it makes elsewhere.
    int StopFd() const { return m_stop.Fd(); }

    // Ends the current or the next wait with Woken; from any thread.
    void Wake() { m_wake.Set(); }
    // Waits until `fd` has one of `events` (poll events; a hang-up counts as ready), a wake
    // comes, the stop is asked or `ms` ticks have passed. `fd` -1 waits for no descriptor.
    Result WaitFor(int fd, short events, uint32_t ms);
    Result Pause(uint32_t ms) { return WaitFor(-1, 0, ms); }
    // After a wait elsewhere that watched StopFd(): true when the stop has been asked, which
    // the stop observer is then told.
    bool EndedByStop();

    uint32_t Ticks() const { return m_ticks(); }
    // Set before Start.
    void SetWaitObserver(WaitObserver observer) { m_waitObserver = std::move(observer); }
    void SetStopObserver(StopObserver observer) { m_stopObserver = std::move(observer); }
    void SetJoinObserver(JoinObserver observer) { m_joinObserver = std::move(observer); }

private:
    void ClearStop();  // m_mutex held

    const TickSource m_ticks;
    CStopEvent m_stop;  // set from the stop request until the next Start
    CStopEvent m_wake;
    std::atomic<bool> m_stopRequested{false};
    WaitObserver m_waitObserver;
    StopObserver m_stopObserver;
    JoinObserver m_joinObserver;
    mutable std::mutex m_mutex;  // guards m_thread, m_joining and m_joinsEnded
    std::condition_variable m_joinEnded;
    std::thread m_thread;
    bool m_joining = false;  // a thread joins the body, taken out of m_thread
    uint64_t m_joinsEnded = 0;
};
