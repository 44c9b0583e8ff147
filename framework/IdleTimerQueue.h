#pragma once
// The objects' timers of the idle service, kept in order of their due time per object table, so
// that one pass of the service looks only at the timers that are due. An object takes part while a
// table holds it and its interval is above 0; it is told of every change by the object tree and by
// the interval itself, so no pass ever walks the table.

#include "DueCalendar.h"
#include "HOSTINFO.h"
#include "ObjectWindow.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

class IdleTimerQueue {
public:
    using Table = CHashTable<HOSTINFO*>;

    static IdleTimerQueue& Instance();

    // The object was entered in `table`: its interval starts at the table's next pass.
    void Enter(Table* table, HOSTINFO* object);
    // The object left its table or is going: it gets no more ticks.
    void Forget(HOSTINFO* object);
    // The object's interval changed. `table` holds the object (null when none does).
    void IntervalChanged(Table* table, HOSTINFO* object);
    // One pass over `table`'s timers at `now`: every due object gets its tick. An object a handler
    // removes or stops before its turn gets none; one entered during the pass starts next pass. The
    // tick's parameter is `now`. Once the program is being stopped (StopRequested) the pass gives
    // no more ticks.
    void Pass(Table* table, uint32_t now);

    // Every entry went at once (RemoveAll, the table's end); the objects are not touched.
    void TableCleared(const Table* table);

    // Timers looked at by the passes so far (due ones, and new ones that start).
    uint64_t Visits() const;

private:
    struct Node {
        HOSTINFO* object = nullptr;  // null while the node is free
        Table* table = nullptr;
        uint64_t last = 0;            // the last tick (or the start) on the extended clock
        uint64_t order = 0;           // when the object was entered
        uint32_t stamp = 0;           // counts up whenever the node's calendar entry goes stale
        uint32_t interval = 0;        // the object's interval, as last told
        uint32_t due = UINT32_MAX;    // its place in the due list, when it was due in a pass
        bool started = false;
        WindowTarget window;          // where its ticks went last
    };
    // A dropped or retimed timer leaves its calendar entry behind, stale (its stamp no longer the
    // node's), to be discarded when it comes up: the calendar is never searched.
    using Entry = DueCalendar::Entry;
    // A due timer of the pass in progress and where its ticks went last; its object null once
    // gone. The pass reads the entries without the lock: while it runs nothing else fills the
    // list, and the object is dropped through an atomic store.
    struct DueTick {
        HOSTINFO* object;
        uint32_t node;
        WindowTarget window;
    };

    IdleTimerQueue() = default;

    static void Tick(HOSTINFO* object, uint32_t now, WindowTarget& window);
    void KeepWindow(const DueTick& due);
    void EndPass();
    static void FetchAhead(DueTick& due);
    static void Clear(DueTick& due);

    uint32_t NodeOf(const HOSTINFO* object) const;
    void Add(Table* table, HOSTINFO* object);
    void Drop(uint32_t node);
    void DropTable(const Table* table);
    void Push(DueCalendar& calendar, uint32_t node, uint64_t at);
    bool IsLive(const Entry& entry) const;
    uint64_t Extend(uint32_t now);
    void CollectDue(DueCalendar& calendar, uint64_t now);

    mutable std::mutex m_mutex;
    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_free;
    std::unordered_map<const Table*, DueCalendar> m_calendars;
    std::vector<Entry> m_taken;     // the entries of one due time, while they are put back
    std::vector<DueTick> m_due;     // the pass in progress
    const Table* m_passing = nullptr;
    uint64_t m_now = 0;
    uint32_t m_lastTick = 0;
    bool m_clockStarted = false;
    uint64_t m_visits = 0;
    uint64_t m_entered = 0;
};
