// Every class of the library's class list: its keyword table is one the control base can use. A
// control added to the list is checked here without a test of its own (and its registration by the
// loaded module in test_control_library.cpp).
#include "CommonRow.h"
#include "ControlClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

int RowCount(const CONTROLKEYWORD* rows)
{
    int count = 0;
    while (rows[count].keyword)
        ++count;
    return count;
}

// What is wrong with a table; empty when nothing is.
std::vector<std::string> TableFaults(const CUserControl::Keywords& keywords)
{
    const CONTROLKEYWORD* rows = keywords.rows;
    const int count = RowCount(rows);
    std::vector<std::string> faults;
    if (count == 0 || strcmp(rows[0].keyword, CommonRow::Nothing.keyword) != 0 ||
        rows[0].handler != CommonRow::Nothing.handler || rows[0].flags != 0)
        faults.push_back("row 0 is not the empty row");
    for (int row = 1; row < count; ++row) {
        const std::string keyword = rows[row].keyword;
        if (keywords.lookup == CUserControl::Lookup::Halving && strcmp(rows[row - 1].keyword, rows[row].keyword) >= 0)
            faults.push_back(keyword + " does not follow " + rows[row - 1].keyword + " in byte order");
        if (CUserControl::FindRow(keywords, count, keyword.c_str()) != row)
            faults.push_back(keyword + " is not found at its row");
        for (const CONTROLKEYWORD& shared : CommonRow::Shared)
            if (keyword == shared.keyword && rows[row].flags != shared.flags)
                faults.push_back(keyword + " has other flags than the shared row");
    }
    return faults;
}

TEST(ControlClasses, EveryTableIsOneTheBaseCanUse)
{
    ASSERT_FALSE(ControlClasses().empty());
    std::set<std::string> names;
    for (const CSupportModule::ControlClass& control : ControlClasses()) {
        SCOPED_TRACE(control.name);
        EXPECT_TRUE(names.insert(control.name).second) << "listed twice";
        EXPECT_NE(control.factory, nullptr);
        ASSERT_NE(control.keywords, nullptr);
        EXPECT_EQ(TableFaults(*control.keywords), std::vector<std::string>{});
    }
}

// The check finds each fault in a table that has it, and passes a linear table in any order.
TEST(ControlClasses, TableCheckFindsBrokenTables)
{
    using enum CUserControl::Lookup;
    const auto handler = CommonRow::Bitmap.handler;
    const CONTROLKEYWORD unsorted[] = {CommonRow::Nothing, CommonRow::Layer, CommonRow::Bitmap, CommonRow::End};
    const CONTROLKEYWORD twice[] = {CommonRow::Nothing, CommonRow::Bitmap, {"bitmap", handler, KW_SAVED},
                                    CommonRow::End};
    const CONTROLKEYWORD reflagged[] = {CommonRow::Nothing, {"bitmap", handler, KW_COMMAND}, CommonRow::End};
    const CONTROLKEYWORD noEmptyRow[] = {CommonRow::Bitmap, CommonRow::Layer, CommonRow::End};
    const struct {
        CUserControl::Keywords keywords;
        std::vector<std::string> faults;
    } cases[] = {
        {{unsorted, Halving, ""}, {"bitmap does not follow layer in byte order", "bitmap is not found at its row"}},
        {{unsorted, Linear, ""}, {}},
        {{twice, Linear, ""}, {"bitmap is not found at its row"}},
        {{reflagged, Halving, ""}, {"bitmap has other flags than the shared row"}},
        {{noEmptyRow, Linear, ""}, {"row 0 is not the empty row"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        EXPECT_EQ(TableFaults(test.keywords), test.faults);
    }
}

}  // namespace
