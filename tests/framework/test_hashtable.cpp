#include "CHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

using IntTable = CHashTable<int*>;

std::vector<std::string> Forward(const IntTable& table)
{
    std::vector<std::string> keys;
    for (auto* e = table.GetFirst(); e; e = e->next)
        keys.push_back(e->key);
    return keys;
}

// Walking back from the last entry must give the forward list reversed, and the ends must be
// open: a broken link shows as a mismatch here.
void ExpectLinksConsistent(const IntTable& table)
{
    std::vector<std::string> forward = Forward(table);
    std::vector<std::string> backward;
    for (auto* e = table.GetLast(); e; e = e->previous)
        backward.insert(backward.begin(), e->key);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.size(), table.GetCount());
    if (table.GetFirst()) {
        EXPECT_EQ(table.GetFirst()->previous, nullptr);
        EXPECT_EQ(table.GetLast()->next, nullptr);
    } else {
        EXPECT_EQ(table.GetLast(), nullptr);
    }
}

} // namespace

TEST(HashString, KnownValues)
{
    struct Case {
        const char* key;
        int bits;
        uint32_t hash;
    } cases[] = {
        {"abc", 13, 6538}, {"abc", 16, 6538}, {"a", 13, 1922}, {"a", 16, 42882}, {"", 16, 0}, {nullptr, 16, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashString(c.key, c.bits), c.hash) << (c.key ? c.key : "(null)") << " bits " << c.bits;
}

TEST(HashString, TailBytesAreSigned)
{
    // A byte above 0x7F in the tail is widened as a negative number; reading it unsigned gives
    // another bucket, and tables built by other modules would no longer be found.
    EXPECT_NE(HashString("\xE9", 16), HashString("\x69", 16));
    EXPECT_LT(HashString("ab\xE9", 16), 65536u);
}

TEST(CHashTable, SecondInsertOfAKeyIsRefusedAndKeepsTheFirstValue)
{
    IntTable table(16, false);
    int first = 1, second = 2;
    EXPECT_TRUE(table.Insert("x", &first));
    EXPECT_FALSE(table.Insert("x", &second));
    EXPECT_EQ(table.Find("x"), &first);
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST(CHashTable, ListOrderSortedOrInsertion)
{
    for (bool sorted : {true, false}) {
        IntTable table(16, sorted);
        for (const char* key : {"b", "a", "c"})
            table.Insert(key, nullptr);
        std::vector<std::string> expected = sorted ? std::vector<std::string>{"a", "b", "c"}
                                                   : std::vector<std::string>{"b", "a", "c"};
        EXPECT_EQ(Forward(table), expected) << "sorted " << sorted;
        ExpectLinksConsistent(table);
    }
}

TEST(CHashTable, RemoveKeepsLinksConsistent)
{
    struct Case {
        std::vector<const char*> keys;
        const char* remove;
        std::vector<std::string> left;
    } cases[] = {
        {{"a", "b", "c"}, "a", {"b", "c"}},
        {{"a", "b", "c"}, "c", {"a", "b"}},
        {{"a", "b", "c"}, "b", {"a", "c"}},
        {{"a"}, "a", {}},
    };
    for (const Case& c : cases) {
        IntTable table(16, false);
        for (const char* key : c.keys)
            table.Insert(key, nullptr);
        EXPECT_TRUE(table.Remove(c.remove, false));
        EXPECT_FALSE(table.Remove(c.remove, false));
        EXPECT_EQ(Forward(table), c.left) << "removing " << c.remove;
        ExpectLinksConsistent(table);
    }
}

TEST(CHashTable, SharedBucketSurvivesRemovalOfOneEntry)
{
    // One hash bit: two buckets for five keys, so buckets are shared.
    IntTable table(1, false);
    int values[5] = {};
    const char* keys[] = {"k0", "k1", "k2", "k3", "k4"};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(table.Insert(keys[i], &values[i]));
    EXPECT_GE(table.GetLongestChain(), 3u);
    EXPECT_TRUE(table.Remove("k2", false));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.Find(keys[i]), i == 2 ? nullptr : &values[i]) << keys[i];
    ExpectLinksConsistent(table);
}

TEST(CHashTable, RemoveAllThenReuse)
{
    IntTable table(13, false);
    table.Insert("old1", new int(1));
    table.Insert("old2", new int(2));
    EXPECT_TRUE(table.RemoveAll(true));
    EXPECT_FALSE(table.RemoveAll(false));
    EXPECT_EQ(table.GetFirst(), nullptr);
    EXPECT_EQ(table.Find("old1"), nullptr);

    int value = 3;
    EXPECT_TRUE(table.Insert("new", &value));
    EXPECT_TRUE(table.Insert("old1", &value));
    EXPECT_EQ(Forward(table), (std::vector<std::string>{"new", "old1"}));
    ExpectLinksConsistent(table);
}

// The contiguous value list follows every insert and remove: a removed value leaves a hole
// until holes outnumber entries, then the list is rebuilt in list order.
TEST(CHashTable, ValueListFollowsInsertAndRemove)
{
    int v[6] = {};
    struct Case {
        std::vector<int> insert;  // indexes into v, inserted as keys "k<index>"
        std::vector<int> remove;
        std::vector<int*> list;
    } cases[] = {
        {{0, 1, 2}, {}, {&v[0], &v[1], &v[2]}},
        {{0, 1, 2}, {1}, {&v[0], nullptr, &v[2]}},
        {{0, 1, 2}, {0, 2}, {&v[1]}},
        {{0, 1, 2, 3, 4, 5}, {0, 2, 4, 5}, {&v[1], &v[3]}},
        {{0, 1}, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        IntTable table(16, false);
        for (int i : c.insert)
            table.Insert(("k" + std::to_string(i)).c_str(), &v[i]);
        for (int i : c.remove)
            table.Remove(("k" + std::to_string(i)).c_str(), false);
        EXPECT_EQ(table.GetValueList(), c.list) << c.insert.size() << " in, " << c.remove.size() << " out";
        // A later insert lands at the end, and removing it makes its own hole.
        int late = 0;
        table.Insert("late", &late);
        EXPECT_EQ(table.GetValueList().back(), &late);
        table.Remove("late", false);
        EXPECT_EQ(std::count(table.GetValueList().begin(), table.GetValueList().end(), &late), 0);
    }
    IntTable table(16, false);
    table.Insert("a", &v[0]);
    table.RemoveAll(false);
    EXPECT_TRUE(table.GetValueList().empty());
}

TEST(CHashTable, FindWithNullKeyIsNull)
{
    IntTable table;
    int value = 1;
    table.Insert("a", &value);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(table.GetHashBits(), 13);
    EXPECT_FALSE(table.IsSorted());
}

// A finder may keep what a key gave while the table keeps its stamp: every entry in or out
// changes it, and a table made where another one was never shows a stamp the other had.
TEST(HashTableStamp, ChangesWithEveryEntryInOrOutAndNeverRepeats)
{
    int a = 1;
    alignas(IntTable) unsigned char place[sizeof(IntTable)];
    auto* table = new (place) IntTable(4, false);
    std::vector<uint64_t> seen{table->GetStamp()};
    const std::function<bool(IntTable&)> changes[] = {
        [&](IntTable& t) { return t.Insert("a", &a); },
        [&](IntTable& t) { return t.Insert("b", &a); },
        [&](IntTable& t) { return t.Remove("a", false); },
        [&](IntTable& t) { return t.RemoveAll(false); },
        [&](IntTable& t) { return t.Insert("b", &a); },
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(change(*table));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), table->GetStamp()), 0);
        seen.push_back(table->GetStamp());
    }
    // A refused entry, a removal of nothing and a look-up leave the stamp.
    const uint64_t stamp = table->GetStamp();
    EXPECT_FALSE(table->Insert("b", &a));
    EXPECT_FALSE(table->Remove("nothing", false));
    EXPECT_EQ(table->Find("b"), &a);
    EXPECT_EQ(table->GetStamp(), stamp);

    table->~IntTable();
    table = new (place) IntTable(4, false);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), table->GetStamp()), 0);
    table->~IntTable();
}
