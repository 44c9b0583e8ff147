// The memory of the tables read from files: each keeps its entries up to a bound on their bytes,
// whatever the file's lines, and reserves no room for lines that give no entry.
#include "CEntryBudget.h"
#include "Condition.h"
#include "MacroRecord.h"
#include "TestSupport.h"
#include "Trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace {

size_t TracesWith(const TraceCollector& trace, const std::string& text)
{
    const std::vector<std::string> lines = trace.lines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

TEST(EntryBudget, KeepsEntriesUpToTheFirstThatDoesNotFitAndTracesOnce)
{
    TraceCollector trace;
    CEntryBudget budget("table.asc", 100);
    EXPECT_TRUE(budget.Take(60, 1));
    EXPECT_TRUE(budget.Take(40, 2)) << "the bound itself is reached";
    EXPECT_FALSE(budget.Take(1, 3));
    EXPECT_TRUE(budget.Full());
    EXPECT_FALSE(budget.Take(0, 4)) << "every entry after the first left out is left out too";
    EXPECT_EQ(budget.Used(), 100u);
    EXPECT_EQ(TracesWith(trace, "table.asc: line 3 and the lines after it left out: the table keeps at most 100 bytes"),
              1u);
    EXPECT_EQ(TracesWith(trace, "left out"), 1u);

    CEntryBudget huge("huge.asc", 100);
    EXPECT_FALSE(huge.Take(SIZE_MAX, 7)) << "no wrap-around";

    // A table that lives on gets room back for what it removes, and a new fill is traced again.
    budget.Give(30);
    EXPECT_TRUE(budget.Take(30, 0));
    EXPECT_FALSE(budget.Take(1, 0));
    EXPECT_EQ(TracesWith(trace, "table.asc: new entries left out: the table keeps at most 100 bytes"), 1u);
}

TEST(EntryBudget, AListGrowsWithinTheBound)
{
    TraceCollector trace;
    CEntryBudget budget("numbers", 100);  // room for 12 records of 8 bytes
    std::vector<int64_t> list;
    budget.Reserve(list, 1000);
    EXPECT_EQ(list.capacity(), 12u) << "room for no more records than the bound holds";
    for (size_t line = 1; budget.Keep(list, int64_t(line), sizeof(int64_t), line); ++line) {
    }
    EXPECT_EQ(list.size(), 12u);
    EXPECT_EQ(list.back(), 12);
    EXPECT_EQ(list.capacity(), 12u);
    EXPECT_TRUE(trace.contains("numbers: line 13 and the lines after it left out"));

    CEntryBudget texts("texts", 100);
    std::vector<int64_t> few;
    EXPECT_TRUE(texts.Keep(few, int64_t(1), CEntryBudget::Bytes<int64_t>(std::string(80, 'x')), 1));
    EXPECT_FALSE(texts.Keep(few, int64_t(2), CEntryBudget::Bytes<int64_t>(std::string(5, 'x')), 2))
        << "the texts count with their record";
    EXPECT_EQ(few.size(), 1u);
}

// A reader of a table file: the line of one entry and what a reading keeps.
struct TableReader {
    const char* file;
    const char* line;
    size_t record;  // the bytes of one entry's record in the list
    // Reads the file: how many entries the list holds and how many it has room for.
    std::function<std::pair<size_t, size_t>()> read;
};

class TableFiles : public ::testing::Test {
protected:
    std::vector<TableReader> Readers()
    {
        return {
            {"condition.asc", "\"c\" 1 x EQUAL a*b=1", sizeof(Condition),
             [this] {
                 EXPECT_TRUE(ReadConditionFile(nullptr, m_conditions, "condition.asc"));
                 return std::pair(m_conditions.size(), m_conditions.capacity());
             }},
            {"trigger.asc", "\"t\" 1 2 3", sizeof(Trigger),
             [this] {
                 EXPECT_TRUE(ReadTriggerFile(m_triggers, m_conditions, "trigger.asc"));
                 return std::pair(m_triggers.size(), m_triggers.capacity());
             }},
            {"macro.asc", "\"m\" 1 x=1", sizeof(MacroRecord),
             [this] {
                 EXPECT_TRUE(LoadMacroList(m_macros, "macro.asc"));
                 return std::pair(m_macros.size(), m_macros.capacity());
             }},
        };
    }
    void Write(const char* name, const std::string& content) { m_folder.write(std::string("Temp/") + name, content); }

    TempProgramFolder m_folder;
    TraceCollector m_trace;
    ConditionList m_conditions;
    TriggerList m_triggers;
    MacroList m_macros;
};

TEST_F(TableFiles, LinesWithoutEntriesReserveNothing)
{
    for (const TableReader& reader : Readers()) {
        SCOPED_TRACE(reader.file);
        // A megabyte of line ends; one long line without a name, which comes in many pieces.
        for (const std::string& content :
             {std::string(size_t(1) << 20, '\n'), std::string(size_t(1) << 19, 'x') + "\n"}) {
            Write(reader.file, content);
            const auto [size, capacity] = reader.read();
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(capacity, 0u);
        }
    }
}

TEST_F(TableFiles, ValidLinesAreKeptUpToTheBoundAndTheRestTracedOnce)
{
    for (const TableReader& reader : Readers()) {
        SCOPED_TRACE(reader.file);
        // More records than the bound holds, whatever their texts.
        const size_t lines = CEntryBudget::TABLE_BOUND / reader.record + 1000;
        std::string content;
        content.reserve(lines * (strlen(reader.line) + 1));
        for (size_t i = 0; i < lines; ++i)
            content.append(reader.line).push_back('\n');
        Write(reader.file, content);
        content = {};
        m_trace.clear();
        const auto [size, capacity] = reader.read();
        EXPECT_GT(size, lines / 2);
        EXPECT_LT(size, lines);
        EXPECT_LE(capacity * reader.record, CEntryBudget::TABLE_BOUND);
        EXPECT_EQ(TracesWith(m_trace, "line " + std::to_string(size + 1) + " and the lines after it left out"), 1u);
        EXPECT_EQ(TracesWith(m_trace, "left out"), 1u);
    }
}

}  // namespace
