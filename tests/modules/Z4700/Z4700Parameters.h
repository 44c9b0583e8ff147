#pragma once
// One fake matrix device's parameters: texts by name, as a test sets, reads and removes them, and
// the rows the device gave the names it was asked for, in the order asked, with a get count each.
// The device reads a value at its row, as a device indexes its parameter table: a slot per row
// finds the name once and holds until a value is removed.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Names as keys, found by a view of the name without copying it.
struct Z4700NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
template <typename T>
using Z4700ByName = std::unordered_map<std::string, T, Z4700NameHash, std::equal_to<>>;

class Z4700Parameters {
public:
    using Map = Z4700ByName<std::string>;

    Z4700Parameters() = default;
    // A copy has its own slots: the other's point into the other's values.
    Z4700Parameters(const Z4700Parameters& other)
        : m_values(other.m_values), m_names(other.m_names), m_gets(other.m_gets), m_rowTable(other.m_rowTable),
          m_nameText(other.m_nameText), m_nameAt(other.m_nameAt)
    {
    }
    Z4700Parameters& operator=(const Z4700Parameters& other)
    {
        *this = Z4700Parameters(other);
        return *this;
    }
    Z4700Parameters(Z4700Parameters&&) = default;
    Z4700Parameters& operator=(Z4700Parameters&&) = default;

    // ---- the values by name ----
    std::string& operator[](const std::string& name) { return m_values[name]; }
    Map::iterator find(std::string_view name) { return m_values.find(name); }
    Map::const_iterator find(std::string_view name) const { return m_values.find(name); }
    Map::iterator end() { return m_values.end(); }
    Map::const_iterator end() const { return m_values.end(); }
    size_t erase(std::string_view name)
    {
        m_slots.clear();
        auto it = m_values.find(name);
        if (it == m_values.end())
            return 0;
        m_values.erase(it);
        return 1;
    }

    // ---- the rows ----
    // The name's row (from 1), given it when first asked for.
    uint32_t Row(std::string_view name)
    {
        const size_t hash = Z4700NameHash{}(name);
        if (const uint32_t row = FindRow(name, hash))
            return row;
        const auto row = uint32_t(m_names.size() + 1);
        m_names.emplace_back(name);
        m_gets.push_back(0);
        m_nameAt.push_back({uint32_t(m_nameText.size()), uint32_t(name.size())});
        m_nameText.append(name);
        if (2 * size_t(row) > m_rowTable.size())
            GrowRowTable();
        EnterRow(hash, row);
        return row;
    }
    // The name of a row, nullptr for a row never given.
    const std::string* NameOf(uint32_t row) const
    {
        return row >= 1 && row <= m_names.size() ? &m_names[row - 1] : nullptr;
    }
    // A get at a given row: counted; the value, nullptr while the name has none.
    const std::string* Get(uint32_t row)
    {
        ++m_gets[row - 1];
        if (m_slots.size() < row)
            m_slots.resize(row, nullptr);
        const std::string*& slot = m_slots[row - 1];
        if (!slot) {
            auto it = m_values.find(m_names[row - 1]);
            slot = it == m_values.end() ? nullptr : &it->second;
        }
        return slot;
    }
    // The gets of the name.
    int Gets(std::string_view name) const
    {
        const uint32_t row = FindRow(name, Z4700NameHash{}(name));
        return row ? m_gets[row - 1] : 0;
    }

private:
    // The rows by name, open addressing over a power-of-two table at most half full: a device
    // asked for a parameter by name finds its row with one probe of this table and one look at
    // the names' common text, where a station's names lie side by side.
    struct RowSlot {
        size_t hash = 0;
        uint32_t row = 0;  // 0: free
    };
    struct NamePlace {
        uint32_t offset = 0;
        uint32_t length = 0;
    };

    std::string_view NameText(uint32_t row) const
    {
        const NamePlace& place = m_nameAt[row - 1];
        return std::string_view(m_nameText).substr(place.offset, place.length);
    }
    uint32_t FindRow(std::string_view name, size_t hash) const
    {
        if (m_rowTable.empty())
            return 0;
        const size_t mask = m_rowTable.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const RowSlot& slot = m_rowTable[at];
            if (!slot.row)
                return 0;
            if (slot.hash == hash && NameText(slot.row) == name)
                return slot.row;
        }
    }
    void EnterRow(size_t hash, uint32_t row)
    {
        const size_t mask = m_rowTable.size() - 1;
        size_t at = hash & mask;
        while (m_rowTable[at].row)
            at = (at + 1) & mask;
        m_rowTable[at] = {hash, row};
    }
    void GrowRowTable()
    {
        std::vector<RowSlot> old = std::move(m_rowTable);
        m_rowTable.assign(std::max<size_t>(64, 2 * old.size()), RowSlot{});
        for (const RowSlot& slot : old)
            if (slot.row)
                EnterRow(slot.hash, slot.row);
    }

    Map m_values;
    std::vector<std::string> m_names;  // by row - 1
    std::vector<int> m_gets;           // by row - 1
    std::vector<RowSlot> m_rowTable;
    std::string m_nameText;            // every row's name, one after another
    std::vector<NamePlace> m_nameAt;   // by row - 1
    // By row - 1: the value found for the row's name. Values stay put while others are added.
    std::vector<const std::string*> m_slots;
};
