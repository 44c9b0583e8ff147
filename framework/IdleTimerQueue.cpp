#include "IdleTimerQueue.h"

#include "basalt.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;

}  // namespace

IdleTimerQueue& IdleTimerQueue::Instance()
{
    static IdleTimerQueue queue;
    return queue;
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
    // A running timer keeps its last tick; one not started yet still starts at the next pass.
    if (m_nodes[node].started)
        Schedule(m_heaps.at(m_nodes[node].table), m_nodes[node].heapPlace, m_nodes[node].last + object->m_dwTimer);
}

void IdleTimerQueue::Pass(Table* table, uint32_t now)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint64_t at = Extend(now);
        const auto found = m_heaps.find(table);
        if (m_passing || found == m_heaps.end())
            return;
        m_passing = table;
        m_due.clear();
        CollectDue(found->second, at);
    }
    // Handlers run outside the lock: they remove, enter and retime objects.
    for (size_t i = 0;; ++i) {
        HOSTINFO* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (i == m_due.size()) {
                m_passing = nullptr;
                return;
            }
            object = m_due[i];
        }
        if (object)
            Tick(object, now);
    }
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
void IdleTimerQueue::Tick(HOSTINFO* object, uint32_t now)
{
    if (object->m_hWnd)
        SendMessage(object->m_hWnd, WM_TIMER, 0, LPARAM(now));
    else
        object->OnTimer(0, long(now));
}

void IdleTimerQueue::Add(Table* table, HOSTINFO* object)
{
    uint32_t node = 0;
    if (m_free.empty()) {
        node = uint32_t(m_nodes.size());
        m_nodes.emplace_back();
    } else {
        node = m_free.back();
        m_free.pop_back();
    }
    Heap& heap = m_heaps[table];
    m_nodes[node] = Node{object, table, 0, uint32_t(heap.size()), false};
    object->m_dwReserved176 = node + 1;
    heap.push_back(Due{0, ++m_entered, node});  // due at once: the next pass starts it
    SiftUp(heap, uint32_t(heap.size() - 1));
}

void IdleTimerQueue::Drop(uint32_t node)
{
    Node& gone = m_nodes[node];
    if (gone.table == m_passing)
        for (HOSTINFO*& due : m_due)
            if (due == gone.object)
                due = nullptr;
    Heap& heap = m_heaps.at(gone.table);
    const uint32_t place = gone.heapPlace;
    const Due last = heap.back();
    heap.pop_back();
    if (place < heap.size()) {
        Put(heap, place, last);
        SiftUp(heap, place);
        SiftDown(heap, m_nodes[last.node].heapPlace);
    }
    gone = Node{};
    m_free.push_back(node);
}

// The table and its objects may be gone already: the objects are not touched.
void IdleTimerQueue::DropTable(const Table* table)
{
    const auto found = m_heaps.find(table);
    if (found == m_heaps.end())
        return;
    if (table == m_passing)
        for (HOSTINFO*& due : m_due)
            due = nullptr;
    for (const Due& due : found->second) {
        m_nodes[due.node] = Node{};
        m_free.push_back(due.node);
    }
    m_heaps.erase(found);
}

void IdleTimerQueue::Schedule(Heap& heap, uint32_t place, uint64_t at)
{
    const uint32_t node = heap[place].node;
    heap[place].at = at;
    SiftUp(heap, place);
    SiftDown(heap, m_nodes[node].heapPlace);
}

void IdleTimerQueue::Put(Heap& heap, uint32_t place, Due due)
{
    heap[place] = due;
    m_nodes[due.node].heapPlace = place;
}

void IdleTimerQueue::SiftUp(Heap& heap, uint32_t place)
{
    const Due moving = heap[place];
    while (place > 0) {
        const uint32_t parent = (place - 1) / 2;
        if (!(moving < heap[parent]))
            break;
        Put(heap, place, heap[parent]);
        place = parent;
    }
    Put(heap, place, moving);
}

void IdleTimerQueue::SiftDown(Heap& heap, uint32_t place)
{
    const Due moving = heap[place];
    const size_t size = heap.size();
    for (;;) {
        size_t child = 2 * size_t(place) + 1;
        if (child >= size)
            break;
        if (child + 1 < size && heap[child + 1] < heap[child])
            ++child;
        if (!(heap[child] < moving))
            break;
        Put(heap, place, heap[child]);
        place = uint32_t(child);
    }
    Put(heap, place, moving);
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

// Takes every due timer off the top of the heap and puts it back at its next due time; a new
// timer starts its interval here without a tick.
void IdleTimerQueue::CollectDue(Heap& heap, uint64_t now)
{
    while (!heap.empty() && heap.front().at <= now) {
        ++m_visits;
        Node& node = m_nodes[heap.front().node];
        if (node.started)
            m_due.push_back(node.object);
        node.started = true;
        node.last = now;
        heap.front().at = now + node.object->m_dwTimer;
        SiftDown(heap, 0);
    }
}
