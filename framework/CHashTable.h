#pragma once
// Name -> value table shared by the framework and the program: the document's object table
// (HOSTINFO*, 16 bits) and the calculator's variables (double*, 13 bits). Layout and hash are
// part of the contract, so both sides must agree on them.

#include "basalt_export.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <vector>

// SuperFastHash-style string hash masked to the low `bits` bits; empty or null key hashes to 0.
BASALT_EXPORT uint32_t HashString(const char* key, int bits);
// A number no table has been stamped with before, in this process.
BASALT_EXPORT uint64_t NextHashTableStamp();

template <class T>
struct CHashEntry {
    char* key = nullptr;
    T value{};
    CHashEntry* previous = nullptr;
    CHashEntry* next = nullptr;
    size_t slot = 0;  // index of the value in the table's contiguous list
};

template <class T>
class CHashTable {
public:
    using Entry = CHashEntry<T>;
    using Bucket = std::vector<Entry*>;
    using HashFunction = uint32_t (*)(const char*, int);
    // Told when every entry goes at once: RemoveAll, and the table's own end.
    using ClearHook = void (*)(const CHashTable* table);

    CHashTable() : CHashTable(13, false) {}
    CHashTable(int hashBits, bool sorted)
        : m_bucketCount(1 << hashBits), m_hashBits(hashBits), m_hash(&HashString),
          m_buckets(new Bucket*[size_t(1) << hashBits]()), m_sorted(sorted) {}
    ~CHashTable()
    {
        // A table that goes during a walk leaves nothing for the walk to read.
        for (Walk* walk = m_walks; walk; walk = walk->outer)
            walk->end = walk->next;
        RemoveAll(false);
        delete[] m_buckets;
    }
    CHashTable(const CHashTable&) = delete;
    CHashTable& operator=(const CHashTable&) = delete;

    bool Insert(const char* key, T value)
    {
        if (!m_buckets || !m_hash || m_bucketCount < 1 || !key)
            return false;
        char* copy = strdup(key);
        uint32_t index = m_hash(copy, m_hashBits);
        if (index >= uint32_t(m_bucketCount)) {
            free(copy);
            return false;
        }
        Bucket*& bucket = m_buckets[index];
        if (!bucket)
            bucket = new Bucket;
        for (Entry* e : *bucket) {
            if (strcmp(e->key, copy) == 0) {
                free(copy);
                return false;
            }
        }
        Entry* entry = new Entry;
        entry->key = copy;
        entry->value = value;
        bucket->push_back(entry);
        Link(entry);
        entry->slot = m_values.size();
        m_values.push_back(value);
        ++m_count;
        for (Walk* walk = m_walks; walk; walk = walk->outer)
            walk->removed.erase(value);  // entered again (renamed) before its turn: still visited
        if (bucket->size() > m_longestChain)
            m_longestChain = uint32_t(bucket->size());
        m_stamp = NextHashTableStamp();
        return true;
    }

    T Find(const char* key) const
    {
        Entry* e = FindEntry(key);
        return e ? e->value : T{};
    }

    bool Remove(const char* key, bool deleteValue)
    {
        Entry* e = FindEntry(key);
        if (!e)
            return false;
        RemoveEntry(e, deleteValue);
        return true;
    }

    // Removes the entry of `key` only when it holds `value` (the value is not deleted).
    bool RemoveValue(const char* key, T value)
    {
        Entry* e = FindEntry(key);
        if (!e || e->value != value)
            return false;
        RemoveEntry(e, false);
        return true;
    }

    bool RemoveAll(bool deleteValues)
    {
        bool removed = false;
        if (!m_buckets)
            return false;
        if (m_clearHook)
            m_clearHook(this);
        for (Walk* walk = m_walks; walk; walk = walk->outer) {
            walk->Detach();
            walk->removed.insert(walk->rest.begin() + std::ptrdiff_t(walk->next), walk->rest.end());
        }
        for (int i = 0; i < m_bucketCount; ++i) {
            Bucket* bucket = m_buckets[i];
            if (!bucket)
                continue;
            for (Entry* e : *bucket) {
                if (deleteValues)
                    DeleteValue(e->value);
                free(e->key);
                delete e;
                removed = true;
            }
            delete bucket;
            m_buckets[i] = nullptr;
        }
        m_first = m_last = nullptr;
        m_count = 0;
        m_values.clear();
        m_holes = 0;
        m_stamp = NextHashTableStamp();
        return removed;
    }

    // Every value in one contiguous list, for walks over all entries that must be fast. Values
    // keep the order in which they were inserted; a removed entry leaves T{} behind until the
    // holes outnumber the entries and the list is rebuilt in the order of the linked list.
    const std::vector<T>& GetValueList() const { return m_values; }
    Entry* GetFirst() const { return m_first; }
    Entry* GetLast() const { return m_last; }
    uint32_t GetCount() const { return m_count; }
    uint32_t GetLongestChain() const { return m_longestChain; }
    int GetBucketCount() const { return m_bucketCount; }
    int GetHashBits() const { return m_hashBits; }
    bool IsSorted() const { return m_sorted; }
    void SetClearHook(ClearHook hook) { m_clearHook = hook; }
    // Changes whenever an entry is entered or removed, to a number no table had before: what a
    // key was found to be holds while the same table keeps the same stamp.
    uint64_t GetStamp() const { return m_stamp; }

    // Moves the entry to the front or to the end of the list order; false when the key is absent
    // or the table keeps its entries sorted.
    bool MoveToHead(const char* key) { return MoveEntry(key, true); }
    bool MoveToTail(const char* key) { return MoveEntry(key, false); }

    // Calls `visit` with every value entered when the walk begins, in list order, each once.
    // `visit` may enter, remove and move entries: a value removed before its turn is skipped
    // unless it was entered again meanwhile (a rename); values entered during the walk are not
    // visited. The list is read in place; only the first removal or reordering during the walk
    // copies the part not yet visited.
    template <class Visit>
    void ForEachValue(Visit&& visit)
    {
        Walk walk(*this);
        while (walk.next < walk.end) {
            const T* values = walk.copied ? walk.rest.data() : m_values.data();
            const T value = values[walk.next];
            ++walk.next;
            if (value != T{} && !(walk.copied && walk.removed.count(value)))
                visit(value);
        }
    }

private:
    // A walk in progress. Walks nest (a visitor may start another), the innermost is m_walks.
    struct Walk {
        explicit Walk(CHashTable& table) : table(table), outer(table.m_walks), end(table.m_values.size())
        {
            table.m_walks = this;
        }
        ~Walk() { table.m_walks = outer; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        // Takes the values not yet visited, before the list changes under the walk.
        void Detach()
        {
            if (copied)
                return;
            rest.assign(table.m_values.begin() + std::ptrdiff_t(next), table.m_values.begin() + std::ptrdiff_t(end));
            next = 0;
            end = rest.size();
            copied = true;
        }

        CHashTable& table;
        Walk* outer;
        size_t next = 0;
        size_t end;
        bool copied = false;
        std::vector<T> rest;
        std::unordered_set<T> removed;
    };

    bool MoveEntry(const char* key, bool toHead)
    {
        Entry* e = m_sorted ? nullptr : FindEntry(key);
        if (!e)
            return false;
        Unlink(e);
        if (!m_first) {
            m_first = m_last = e;
        } else if (toHead) {
            e->next = m_first;
            m_first->previous = e;
            m_first = e;
        } else {
            e->previous = m_last;
            m_last->next = e;
            m_last = e;
        }
        CompactValues();  // the value list follows the list order
        return true;
    }

    Entry* FindEntry(const char* key) const
    {
        if (!key || !m_buckets || !m_hash)
            return nullptr;
        uint32_t index = m_hash(key, m_hashBits);
        if (index >= uint32_t(m_bucketCount) || !m_buckets[index])
            return nullptr;
        for (Entry* e : *m_buckets[index])
            if (strcmp(e->key, key) == 0)
                return e;
        return nullptr;
    }

    void Link(Entry* entry)
    {
        if (!m_first) {
            m_first = m_last = entry;
            return;
        }
        if (!m_sorted) {
            entry->previous = m_last;
            m_last->next = entry;
            m_last = entry;
            return;
        }
        Entry* at = m_first;
        while (at && strcmp(entry->key, at->key) >= 0)
            at = at->next;
        if (!at) {
            entry->previous = m_last;
            m_last->next = entry;
            m_last = entry;
            return;
        }
        entry->next = at;
        entry->previous = at->previous;
        if (at->previous)
            at->previous->next = entry;
        else
            m_first = entry;
        at->previous = entry;
    }

    void RemoveEntry(Entry* e, bool deleteValue)
    {
        for (Walk* walk = m_walks; walk; walk = walk->outer) {
            walk->Detach();
            walk->removed.insert(e->value);
        }
        Unlink(e);
        --m_count;
        m_values[e->slot] = T{};
        ++m_holes;
        if (deleteValue)
            DeleteValue(e->value);
        uint32_t index = m_hash(e->key, m_hashBits);
        Bucket*& bucket = m_buckets[index];
        for (auto it = bucket->begin(); it != bucket->end(); ++it) {
            if (*it == e) {
                bucket->erase(it);
                break;
            }
        }
        free(e->key);
        delete e;
        m_stamp = NextHashTableStamp();
        if (bucket->empty()) {
            delete bucket;
            bucket = nullptr;
        }
        if (m_holes > m_count)
            CompactValues();
    }

    void CompactValues()
    {
        for (Walk* walk = m_walks; walk; walk = walk->outer)
            walk->Detach();
        m_values.clear();
        for (Entry* e = m_first; e; e = e->next) {
            e->slot = m_values.size();
            m_values.push_back(e->value);
        }
        m_holes = 0;
    }

    void Unlink(Entry* e)
    {
        if (e->previous)
            e->previous->next = e->next;
        else
            m_first = e->next;
        if (e->next)
            e->next->previous = e->previous;
        else
            m_last = e->previous;
        e->previous = e->next = nullptr;
    }

    // Objects without a virtual destructor (HOSTINFO) belong to the module that made them and
    // cannot be deleted safely through a base pointer: the table never deletes those.
    static void DeleteValue(T& value)
    {
        if constexpr (std::is_pointer_v<T>) {
            using Pointee = std::remove_pointer_t<T>;
            if constexpr (!std::is_polymorphic_v<Pointee> || std::has_virtual_destructor_v<Pointee>) {
                delete value;
                value = nullptr;
            }
        }
    }

    uint32_t m_longestChain = 0;
    int m_bucketCount;
    int m_hashBits;
    HashFunction m_hash;
    Bucket** m_buckets;
    Entry* m_first = nullptr;
    Entry* m_last = nullptr;
    uint32_t m_count = 0;
    bool m_sorted;
    std::vector<T> m_values;
    uint32_t m_holes = 0;
    Walk* m_walks = nullptr;
    ClearHook m_clearHook = nullptr;
    uint64_t m_stamp = NextHashTableStamp();
};
