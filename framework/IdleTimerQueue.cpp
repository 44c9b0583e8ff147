#include "IdleTimerQueue.h"

#include "StopCheck.h"
#include "basalt.h"

#include <atomic>

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr size_t kFetchAhead = 8;

}  // namespace

IdleTimerQueue& IdleTimerQueue::Instance()
{
    // Never destroyed: an object that goes at exit after this library's statics (a static page
    // of a program) still leaves it.
    static IdleTimerQueue* const queue = new IdleTimerQueue;
    return *queue;
}

// The object keeps its node's number (plus one) in the framework's word; the node names the
// object back, so a stale number of a copied or long gone object never matches.
uint32_t IdleTimerQueue::NodeOf(const HOSTINFO* object) const
{
    const uint32_t node = object->m_dwReserved176 - 1;
    return node < m_nodes.size() && m_nodes[node].object == object ? node : kNone;
}

void IdleTimerQueue::Enter(Table* table, HOSTINFO* object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const uint32_t node = NodeOf(object); node != kNone)
        Drop(node);
    if (table && object->m_dwTimer > 0)
        Add(table, object);
}

void IdleTimerQueue::Forget(HOSTINFO* object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const uint32_t node = NodeOf(object); node != kNone)
        Drop(node);
}

void IdleTimerQueue::IntervalChanged(Table* table, HOSTINFO* object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t node = NodeOf(object);
    if (node == kNone) {
        if (table && object->m_dwTimer > 0)
            Add(table, object);
        return;
    }
    if (object->m_dwTimer == 0) {
        Drop(node);
        return;
    }
    m_nodes[node].interval = object->m_dwTimer;
    // A running timer keeps its last tick; one not started yet still starts at the next pass.
    if (m_nodes[node].started) {
        ++m_nodes[node].stamp;
        Push(m_calendars.at(m_nodes[node].table), node, m_nodes[node].last + object->m_dwTimer);
    }
}

void IdleTimerQueue::Pass(Table* table, uint32_t now)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint64_t at = Extend(now);
        const auto found = m_calendars.find(table);
        if (m_passing || found == m_calendars.end() || StopRequested())
            return;
        m_passing = table;
        m_due.clear();
        m_due.reserve(m_nodes.size());  // grows with the page only, never during a pass
        CollectDue(found->second, at);
    }
    // Handlers run outside the lock: they remove, enter and retime objects. A stop asked meanwhile
    // ends the pass (one asked before starts none): the stop is taken only between events, and the
    // rest of a pass over a large page would hold it for as long as the pass runs. The timers left
    // are back on the calendar.
    const size_t count = m_due.size();
    for (size_t i = 0; i < count && !StopRequested(); ++i) {
        // The objects and windows of a large pass lie all over memory: those a few turns ahead are
        // fetched while this one runs.
        if (i + kFetchAhead < count)
            FetchAhead(m_due[i + kFetchAhead]);
        DueTick& due = m_due[i];
        HOSTINFO* object = std::atomic_ref<HOSTINFO*>(due.object).load(std::memory_order_acquire);
        if (!object)
            continue;
        const uint64_t before = due.window.changed;
        Tick(object, now, due.window);
        if (due.window.changed != before)
            KeepWindow(due);
    }
    EndPass();
}

void IdleTimerQueue::FetchAhead(DueTick& due)
{
    if (HOSTINFO* object = std::atomic_ref<HOSTINFO*>(due.object).load(std::memory_order_relaxed)) {
        __builtin_prefetch(&object->m_hWnd);
        __builtin_prefetch(due.window.object);
    }
}

void IdleTimerQueue::EndPass()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passing = nullptr;
}

// Remembers where an object's ticks went, unless the object left meanwhile (it may be gone: it
// is not touched).
void IdleTimerQueue::KeepWindow(const DueTick& due)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (due.node < m_nodes.size() && m_nodes[due.node].object == due.object)
        m_nodes[due.node].window = due.window;
}

void IdleTimerQueue::Clear(DueTick& due)
{
    std::atomic_ref<HOSTINFO*>(due.object).store(nullptr, std::memory_order_release);
}

uint64_t IdleTimerQueue::Visits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_visits;
}

void IdleTimerQueue::TableCleared(const Table* table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DropTable(table);
}

// The tick carries the tick count of its pass, as a message carries the time it was sent: an
// object that checks its own interval measures it on the clock its ticks were counted on.
void IdleTimerQueue::Tick(HOSTINFO* object, uint32_t now, WindowTarget& window)
{
    if (object->m_hWnd)
        a_SendRemembered(window, object->m_hWnd, WM_TIMER, 0, LPARAM(now));
    else
        object->OnTimer(0, long(now));
}

void IdleTimerQueue::Add(Table* table, HOSTINFO* object)
{
    uint32_t node = 0;
    if (m_free.empty()) {
        node = uint32_t(m_nodes.size());
        m_nodes.emplace_back();
        // Room for every node to come free, to be due and to be put back is made while the page
        // grows: the first pass of a large page and its emptying allocate nothing. The due list is
        // read without the lock while a pass runs, so it grows only between passes.
        m_free.reserve(m_nodes.capacity());
        m_taken.reserve(m_nodes.capacity());
        if (!m_passing)
            m_due.reserve(m_nodes.capacity());
    } else {
        node = m_free.back();
        m_free.pop_back();
    }
    Node& added = m_nodes[node];
    added.object = object;
    added.table = table;
    added.last = 0;
    added.order = ++m_entered;
    added.interval = object->m_dwTimer;
    added.started = false;
    // Looked up while the page is built, where the window was just made, not on the first tick.
    added.window = WindowTarget{};
    if (object->m_hWnd)
        a_RememberWindow(added.window, object->m_hWnd);
    ++added.stamp;
    object->m_dwReserved176 = node + 1;
    Push(m_calendars[table], node, 0);  // due at once: the next pass starts it
}

void IdleTimerQueue::Drop(uint32_t node)
{
    Node& gone = m_nodes[node];
    // A timer due in the pass in progress loses its turn; its place is known, so dropping many
    // during one pass never searches the list. A place left from an earlier pass names another node.
    if (gone.table == m_passing && gone.due < m_due.size() && m_due[gone.due].node == node &&
        m_due[gone.due].object == gone.object)
        Clear(m_due[gone.due]);
    gone.object = nullptr;
    gone.table = nullptr;
    ++gone.stamp;  // its calendar entry is stale now
    m_free.push_back(node);
}

// The table and its objects may be gone already: the objects are not touched.
void IdleTimerQueue::DropTable(const Table* table)
{
    const auto found = m_calendars.find(table);
    if (found == m_calendars.end())
        return;
    if (table == m_passing)
        for (DueTick& due : m_due)
            Clear(due);
    found->second.ForEach([this](const Entry& entry) {
        if (IsLive(entry))
            Drop(entry.node);
    });
    m_calendars.erase(found);
}

bool IdleTimerQueue::IsLive(const Entry& entry) const
{
    return m_nodes[entry.node].stamp == entry.stamp && m_nodes[entry.node].object;
}

void IdleTimerQueue::Push(DueCalendar& calendar, uint32_t node, uint64_t at)
{
    calendar.Add(at, Entry{m_nodes[node].order, node, m_nodes[node].stamp});
}

// The tick count wraps every 49.7 days; the timers run on a count that does not.
uint64_t IdleTimerQueue::Extend(uint32_t now)
{
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_now = now;
    } else {
        m_now += uint32_t(now - m_lastTick);
    }
    m_lastTick = now;
    return m_now;
}

// Takes every due timer off the calendar, earliest first, and puts it back at its next due time;
// a new timer starts its interval here without a tick; a stale entry goes.
void IdleTimerQueue::CollectDue(DueCalendar& calendar, uint64_t now)
{
    while (calendar.HasDue(now)) {
        calendar.TakeEarliest(m_taken);
        for (const Entry& entry : m_taken) {
            ++m_visits;
            if (!IsLive(entry))
                continue;
            Node& node = m_nodes[entry.node];
            if (node.started) {
                node.due = uint32_t(m_due.size());
                m_due.push_back(DueTick{node.object, entry.node, node.window});
            }
            node.started = true;
            node.last = now;
            calendar.Add(now + node.interval, entry);
        }
    }
}
