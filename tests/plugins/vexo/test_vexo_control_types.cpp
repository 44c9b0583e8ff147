// Every row of the panel controls' type table: a type the lines name, the rows it takes and its
// defaults as a placement gives them, and value columns that read back what they write, in lines
// and in the property panel's fields. A type added to the table is checked here without a test
// of its own.
#include "CVexoManager.h"
#include "TestSupport.h"
#include "VexoControlTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace {

// The bytes of the values that the column covers.
std::vector<uint8_t> ColumnBytes(const VexoControlValues& values, const VexoValueColumn& column)
{
    const uint8_t* bytes = values.bytes.data();
    if (column.kind == VexoValueKind::Count)
        return {bytes[0]};
    size_t end = column.offset + sizeof(int32_t);
    if (column.kind == VexoValueKind::GroupValues)
        end = offsetof(VexoControlValues, radio.value) + sizeof(int32_t) * (size_t(values.Count()) + 1);
    std::vector<uint8_t> covered{bytes[0]};
    covered.insert(covered.end(), bytes + column.offset, bytes + std::max(end, column.offset));
    return covered;
}

void Clear(VexoControlValues& values, const VexoValueColumn& column)
{
    const size_t end = column.kind == VexoValueKind::GroupValues ? values.bytes.size() : column.offset + sizeof(int32_t);
    std::fill(values.bytes.begin() + long(column.offset), values.bytes.begin() + long(end), 0);
    if (column.kind == VexoValueKind::GroupValues)
        values.SetCount(0);
}

std::vector<std::string_view> Fields(const std::string& line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(std::string_view(line).substr(start, comma - start));
    fields.push_back(std::string_view(line).substr(start));
    return fields;
}

// The defaults written as a line and read back into values whose line columns are cleared.
bool LineReadsBack(const VexoControlTypeRow& row)
{
    VexoControlValues read = row.defaults;
    for (const VexoValueColumn& column : row.line)
        Clear(read, column);
    const std::string line = row.LineText(row.defaults);
    if (!row.ReadLine(Fields(line), read))
        return false;
    return std::all_of(row.line.begin(), row.line.end(), [&](const VexoValueColumn& column) {
        return ColumnBytes(read, column) == ColumnBytes(row.defaults, column);
    });
}

// The field's text of the defaults typed into values where the field is cleared.
bool FieldReadsBack(const VexoControlTypeRow& row, const VexoValueColumn& field)
{
    VexoControlValues read = row.defaults;
    Clear(read, field);
    return field.ReadTyped(field.Text(row.defaults), read) && ColumnBytes(read, field) == ColumnBytes(row.defaults, field);
}

// What is wrong with a type table; empty when nothing is.
std::vector<std::string> TypeTableFaults(std::span<const VexoControlTypeRow> rows)
{
    std::vector<std::string> faults;
    std::set<VexoControlType> types;
    std::set<uint32_t> bits;
    for (const VexoControlTypeRow& row : rows) {
        const std::string kind = row.kind;
        if (!types.insert(row.type).second)
            faults.push_back(kind + " is listed twice");
        if (!*VexoNameOfCode(VexoControlTypeNames, int(row.type)))
            faults.push_back(kind + " has no name in the lines");
        if (!row.allow || !bits.insert(row.allow).second)
            faults.push_back(kind + " has no allowed-type bit of its own");
        if (row.rows < 1 || row.rows > 2)
            faults.push_back(kind + " takes " + std::to_string(row.rows) + " rows");
        if (row.Group() && (!VexoPlaceMessage(row.noRoom) || !VexoPlaceMessage(row.cut)))
            faults.push_back(kind + " is a group without its messages");
        if (row.fields.size() > 3 || row.line.empty())
            faults.push_back(kind + " has no room for its fields or no line values");
        for (const auto* columns : {&row.fields, &row.line})
            for (const VexoValueColumn& column : *columns)
                if (column.offset + sizeof(int32_t) > sizeof(VexoControlValues))
                    faults.push_back(kind + ": " + column.caption + " lies outside the values");
        if (!faults.empty())
            continue;  // the values are not to be read through a broken row
        if (!LineReadsBack(row))
            faults.push_back(kind + ": its line does not read back");
        for (const VexoValueColumn& field : row.fields)
            if (!field.Selected() && !FieldReadsBack(row, field))
                faults.push_back(kind + ": " + field.caption + " does not read back");
    }
    return faults;
}

TEST(VexoControlTypes, EveryRowIsOneTheConfigurationCanUse)
{
    ASSERT_FALSE(VexoControlTypes().empty());
    EXPECT_EQ(TypeTableFaults(VexoControlTypes()), std::vector<std::string>{});
    EXPECT_EQ(VexoFindControlType(VexoControlType::NOC), nullptr) << "not used empties a cell";
}

// The check finds each fault in a table that has it.
TEST(VexoControlTypes, TableCheckFindsBrokenTables)
{
    const VexoControlTypeRow& button = *VexoFindControlType(VexoControlType::SBC);
    const VexoControlTypeRow& group = *VexoFindControlType(VexoControlType::RBC);
    static constexpr VexoValueColumn kRealAtAnInteger[] = {
        {"ON VALUE", VexoValueKind::Real, offsetof(VexoControlValues, button.on)}};
    static constexpr VexoValueColumn kOutside[] = {{"FAR", VexoValueKind::Integer, 54}};
    VexoControlTypeRow unnamed = button;
    unnamed.type = VexoControlType(3);
    VexoControlTypeRow silentGroup = group;
    silentGroup.cut = VexoPlaceReason::Placed;
    VexoControlTypeRow misread = button;
    misread.line = kRealAtAnInteger;
    misread.fields = kRealAtAnInteger;
    VexoControlTypeRow outside = button;
    outside.fields = kOutside;
    VexoControlTypeRow tall = button;
    tall.rows = 3;
    const struct {
        std::vector<VexoControlTypeRow> rows;
        std::vector<std::string> faults;
    } cases[] = {
        {{button, button}, {"switch button is listed twice", "switch button has no allowed-type bit of its own"}},
        {{unnamed}, {"switch button has no name in the lines"}},
        {{silentGroup}, {"radio group is a group without its messages"}},
        {{misread}, {"switch button: its line does not read back", "switch button: ON VALUE does not read back"}},
        {{outside}, {"switch button: FAR lies outside the values"}},
        {{tall}, {"switch button takes 3 rows", "switch button is a group without its messages"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        EXPECT_EQ(TypeTableFaults(test.rows), test.faults);
    }
}

// A placed control of each type takes the type's rows and values, which its line writes as the
// configuration's defaults are.
TEST(VexoControlTypes, PlacementTakesTheRowsAndDefaultsOfTheType)
{
    const std::pair<VexoControlType, const char*> defaultLines[] = {
        {VexoControlType::SBC, "1,0"},
        {VexoControlType::PBC, "1,0"},
        {VexoControlType::RBC, "0,1,2"},
        {VexoControlType::UDMC, "0.50,-80.00,0.00"},
        {VexoControlType::ABC, "Z4700PRESETLOAD,U01"},
        {VexoControlType::IRBC, "2"},
    };
    ASSERT_EQ(std::size(defaultLines), VexoControlTypes().size());
    for (const auto& [type, line] : defaultLines) {
        const VexoControlTypeRow& row = *VexoFindControlType(type);
        SCOPED_TRACE(row.kind);
        CVexoManager model;
        model.AddFrontUnit(1);
        const VexoPlacement placed = model.Place(1, 3, type, 0);
        ASSERT_EQ(placed.reason, VexoPlaceReason::Placed);
        for (int r = 3; r < 3 + row.rows; ++r)
            EXPECT_EQ(model.GetControl(1, r, 0), placed.control) << "row " << r;
        EXPECT_EQ(model.GetControl(1, 3 + row.rows, 0), nullptr);
        EXPECT_EQ(placed.control->values.bytes, row.defaults.bytes);
        EXPECT_EQ(row.LineText(placed.control->values), line);
    }
}

}  // namespace
