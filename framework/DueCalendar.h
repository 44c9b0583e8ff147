#pragma once
// The due times of one table's timers: one list per due time, the earliest last. Timers fall due
// together (a page's timers start in one pass and share their interval), so a pass takes whole
// lists off the end and puts each timer back on one list, with no per-timer reordering. Timers due
// at the same time come out in entry order. Emptied lists keep their room for the next due time,
// so a page at rest allocates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

class DueCalendar {
public:
    // A timer's entry: its node, the node's stamp when entered, and the node's entry order.
    struct Entry {
        uint64_t order;
        uint32_t node;
        uint32_t stamp;
    };

    void Add(uint64_t at, const Entry& entry);
    // Whether a time at or before `now` has entries.
    bool HasDue(uint64_t now) const;
    // Moves the entries due at the earliest time into `entries` (in entry order) and drops that time.
    void TakeEarliest(std::vector<Entry>& entries);

    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (const Day& day : m_days)
            for (const Entry& entry : day.entries)
                visit(entry);
    }

private:
    struct Day {
        uint64_t at = 0;
        std::vector<Entry> entries;
        bool ordered = true;  // entries in entry order
    };

    Day& DayAt(uint64_t at);
    Day& NewDay(size_t index, uint64_t at);

    std::vector<Day> m_days;                 // latest first
    std::vector<std::vector<Entry>> m_spare;  // emptied lists, their room kept
    size_t m_lists = 0;                       // lists made so far
};
