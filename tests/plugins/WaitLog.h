#pragma once
// The waits a pin controller's worker begins and those its stop ended, seen through the worker
// thread's observers, for tests that move the framework's tick count by hand.

#include "network/CXPortWorker.h"
#include "TestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

// Every wait the worker begins: its length and the tick count at its start. A test may have each
// wait's time pass at once, as if the worker had waited it out.
class WaitLog {
public:
    struct Wait {
        uint32_t ms;
        uint32_t tick;
    };

    explicit WaitLog(ManualTickSource& ticks) : m_ticks(ticks) {}

    // Set before the worker starts.
    void Watch(CXPortWorker& worker, bool timePasses)
    {
        worker.Thread().SetWaitObserver([this, timePasses](uint32_t ms) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waits.push_back({ms, m_ticks.now()});
            if (timePasses && ms != CDeviceWorker::kForever)
                m_ticks.advance(ms);
            m_changed.notify_all();
        });
        worker.Thread().SetStopObserver([this] { ++m_stops; });
    }

    // The waits the stop has ended.
    int Stops() const { return m_stops.load(); }

    // The waits of length `ms` (all with kAny) once there are `count` of them.
    static constexpr uint32_t kAny = 0;
    std::vector<Wait> Of(uint32_t ms, size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto matching = [&] {
            std::vector<Wait> found;
            for (const Wait& wait : m_waits)
                if (ms == kAny || wait.ms == ms)
                    found.push_back(wait);
            return found;
        };
        m_changed.wait(lock, [&] { return matching().size() >= count; });
        return matching();
    }

    size_t Count() { return Of(kAny, 0).size(); }
    // The waits of length `ms` begun so far.
    size_t CountOf(uint32_t ms) { return Of(ms, 0).size(); }

    // Lets the pause after the worker's first connect pass once it has begun.
    bool PassPauseAfterConnect()
    {
        if (Of(CXPortWorker::kAfterConnectMs, 1).empty())
            return false;
        m_ticks.advance(CXPortWorker::kAfterConnectMs);
        return true;
    }

private:
    ManualTickSource& m_ticks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Wait> m_waits;
    std::atomic<int> m_stops{0};
};
