// The timers of windows: per window and id a period and what to run, due on the framework's tick
// count. One Qt timer, running while any window timer exists, runs the passes from the event loop.

#include "basalt.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

struct WindowTimer {
    UINT period = 0;
    uint32_t last = 0;  // tick when it was set or last ran
    WINDOWTIMERPROC proc;
};

using TimerKey = std::pair<HWND, uintptr_t>;

// Touched on the user-interface thread only.
class TimerTable {
public:
    static TimerTable& Instance()
    {
        static TimerTable table;
        return table;
    }
    ~TimerTable()
    {
        for (const auto& [window, connection] : m_watched)
            QObject::disconnect(connection);
    }

    void Set(HWND window, uintptr_t id, UINT period, WINDOWTIMERPROC proc)
    {
        if (!m_watched.count(window))
            m_watched[window] = QObject::connect(window, &QObject::destroyed, [this, window] { Forget(window); });
        m_timers[{window, id}] = WindowTimer{period, a_GetTickCount(), std::move(proc)};
        Pulse();
    }

    bool Kill(HWND window, uintptr_t id)
    {
        if (m_timers.erase({window, id}) == 0)
            return false;
        if (!HasAny(window)) {
            QObject::disconnect(m_watched[window]);
            m_watched.erase(window);
        }
        Pulse();
        return true;
    }

    bool Has(HWND window, uintptr_t id) const { return m_timers.count({window, id}) != 0; }

    int Run()
    {
        const uint32_t now = a_GetTickCount();
        std::vector<TimerKey> due;
        for (const auto& [key, timer] : m_timers)
            if (now - timer.last >= timer.period)
                due.push_back(key);
        int ran = 0;
        for (const TimerKey& key : due) {
            // An earlier timer of this pass may have killed or restarted this one.
            auto found = m_timers.find(key);
            if (found == m_timers.end() || now - found->second.last < found->second.period)
                continue;
            found->second.last = now;
            // A copy: the procedure may kill its own timer.
            const WINDOWTIMERPROC proc = found->second.proc;
            if (proc)
                proc(key.first, key.second);
            else
                SendMessage(key.first, WM_TIMER, key.second, 0);
            ++ran;
        }
        return ran;
    }

private:
    bool HasAny(HWND window) const
    {
        auto found = m_timers.lower_bound({window, 0});
        return found != m_timers.end() && found->first.first == window;
    }

    void Forget(HWND window)
    {
        std::erase_if(m_timers, [window](const auto& entry) { return entry.first.first == window; });
        m_watched.erase(window);
        Pulse();
    }

    // The event loop's timer runs at the shortest period while any window timer exists.
    void Pulse()
    {
        if (!m_pulse && QCoreApplication::instance()) {
            m_pulse = new QTimer(QCoreApplication::instance());  // the application owns it
            QObject::connect(m_pulse, &QTimer::timeout, [] { a_RunWindowTimers(); });
        }
        if (!m_pulse)
            return;
        if (m_timers.empty()) {
            m_pulse->stop();
            return;
        }
        const auto shortest = std::min_element(m_timers.begin(), m_timers.end(), [](const auto& a, const auto& b) {
            return a.second.period < b.second.period;
        });
        const int interval = int(std::max<UINT>(1, shortest->second.period));
        if (!m_pulse->isActive() || m_pulse->interval() != interval)
            m_pulse->start(interval);
    }

    std::map<TimerKey, WindowTimer> m_timers;
    std::map<HWND, QMetaObject::Connection> m_watched;
    QPointer<QTimer> m_pulse;
};

}  // namespace

uintptr_t a_SetTimer(HWND window, uintptr_t id, UINT period, WINDOWTIMERPROC proc)
{
    if (!window)
        return 0;
    if (!a_IsUiThread()) {
        TRACE("timer %zu of a window set off the user-interface thread: refused\n", size_t(id));
        return 0;
    }
    TimerTable::Instance().Set(window, id, period, std::move(proc));
    return id;
}

BOOL a_KillTimer(HWND window, uintptr_t id)
{
    if (!window || !a_IsUiThread())
        return FALSE;
    return TimerTable::Instance().Kill(window, id) ? TRUE : FALSE;
}

bool a_HasTimer(HWND window, uintptr_t id)
{
    return window && a_IsUiThread() && TimerTable::Instance().Has(window, id);
}

int a_RunWindowTimers() { return a_IsUiThread() ? TimerTable::Instance().Run() : 0; }
