#pragma once
// The memory a table read from a file may take, whatever the file's lines: a reader asks before it
// keeps an entry, and the entries' bytes are counted against a bound far above any real project.
// The table keeps the file's entries up to the first that does not fit; that one and all after it
// are left out, with one trace. A table that lives on, filled line by line, gives an entry's bytes
// back when it removes it. The tables that use it are listed in docs/decisions.md.

#include "PrefaultedMemory.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CEntryBudget {
public:
    // The bytes of entries one table keeps: a million conditions or macros of usual length.
    static constexpr size_t TABLE_BOUND = size_t(64) << 20;

    // `table` names the table in the trace (a file's path).
    explicit CEntryBudget(std::string table, size_t bound = TABLE_BOUND);

    // The bytes of an entry of type T holding these texts: its record and the texts' characters.
    template <class T, class... Texts>
    static size_t Bytes(const Texts&... texts)
    {
        return sizeof(T) + (std::string_view(texts).size() + ... + 0);
    }

    // Whether the table keeps an entry of `bytes`, read from `line` (from 1; 0 for none): counted
    // when it fits in what is left. The first entry that does not fit fills the table: it and every
    // entry after it are left out, traced once with the line.
    bool Take(size_t bytes, size_t line);
    // Once full, every further entry is left out: a reader may stop reading entries.
    bool Full() const { return m_full; }
    // An entry of `bytes` removed: room again, and a table full again is traced again.
    void Give(size_t bytes);
    size_t Used() const { return m_used; }

    // Room for `count` more entries at the end of `list`, or for as many records as the bound holds
    // when that is fewer: reserved at once, and made present, as a list read at once is written
    // whole. A reader that knows how many entries its file gives asks for them before Keep.
    template <class T>
    void Reserve(std::vector<T>& list, size_t count) const
    {
        GrowTo(list, std::min(list.size() + count, MostRecords<T>()));
    }

    // Keeps `entry` of `bytes` at the end of `list` when Take does. The list holds only entries
    // counted by this budget; when it is full its room doubles, never past MostRecords.
    template <class T>
    bool Keep(std::vector<T>& list, T&& entry, size_t bytes, size_t line)
    {
        if (!Take(std::max(bytes, sizeof(T)), line))
            return false;
        if (list.size() == list.capacity())
            GrowTo(list, std::min(std::max<size_t>(list.capacity() * 2, FIRST_CAPACITY), MostRecords<T>()));
        list.push_back(std::move(entry));
        return true;
    }

private:
    static constexpr size_t FIRST_CAPACITY = 16;

    template <class T>
    size_t MostRecords() const
    {
        return std::max<size_t>(m_bound / sizeof(T), 1);
    }
    template <class T>
    static void GrowTo(std::vector<T>& list, size_t capacity)
    {
        if (capacity <= list.capacity())
            return;
        list.reserve(capacity);
        PrefaultForWrite(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
    }

    std::string m_table;
    size_t m_bound;
    size_t m_used = 0;
    bool m_full = false;
};
