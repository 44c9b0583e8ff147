/*
 * Applies the placement rules to one front unit's grid of control pointers and to the unit's list
 * of owned controls. Place checks the cell, the type and the column rule, empties the cell, then
 * checks for room and creates the control. SetGroupValues spreads a group again over the free rows
 * below its first row. Remove and RemoveColumnsFrom keep the grid and the owning list in step and
 * clear channelSelectionRow when the selection goes. Each answer gives the control, the reason and
 * whether the grid changed.
 */
#include "VexoUnitGrid.h"

#include "VexoControlTypes.h"
#include "basalt.h"

#include <algorithm>

namespace {

bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

}  // namespace

VexoPlacement VexoUnitGrid::Place(int row, VexoControlType type, int column)
{
    using enum VexoPlaceReason;
    // Rows count from 1 and columns from 0, as Cell expects.
    if (!InRange(row, 1, VEXO_ROWS) || !InRange(column, 0, VEXO_COLUMNS - 1))
        return {nullptr, NoCell, false};
    const VexoControlTypeRow* info = VexoFindControlType(type);
    if (!info && type != VexoControlType::NOC)
        return {nullptr, NoCell, false};  // a code without a type: no line or selector names one
    if (const VexoPlaceReason refused = ColumnRule(type, column); refused != Placed)
        return {nullptr, refused, false};
    // The cell is emptied before the room check, so a refusal from RoomRule still reports that the
    // grid changed.
    const bool emptied = Empty(row, column, type);
    // NOC has no table row; once its cell is emptied there is nothing more to do.
    if (!info)
        return {nullptr, Emptied, true};
    if (const VexoPlaceReason refused = RoomRule(row, type, column); refused != Placed)
        return {nullptr, refused, emptied};
    VexoPanelControl** below = Below(row, column);
    // A group takes its own cell and the one below it.
    if (info->Group() && *below)
        Remove(*below);  // whatever stood below gives way whole, so no control is left listed outside the grid
    // Recorded so that ChannelSelection and RoomRule can find the selection in column 0.
    if (type == VexoControlType::IRBC)
        m_unit.channelSelectionRow = row;

    auto owned = std::make_unique<VexoPanelControl>();
    VexoPanelControl* control = owned.get();
    control->type = type;
    control->values = info->defaults;
    m_unit.controls.push_back(std::move(owned));
    Cell(row, column) = control;
    if (info->Group())
        *below = control;
    return {control, Placed, true};
}

// A unit with a channel selection has as many channel columns as the selection has channels: a
// control beyond them would go when the selection's line is read back.
VexoPlaceReason VexoUnitGrid::ColumnRule(VexoControlType type, int column) const
{
    if (type == VexoControlType::IRBC && column != 0) {
        TRACE("Vexo: a channel selection stands in the first column, not in column %d\n", column + 1);
        return VexoPlaceReason::NotFirstColumn;
    }
    const VexoPanelControl* selection = ChannelSelection();
    if (selection && type != VexoControlType::IRBC && type != VexoControlType::NOC &&
        column >= std::max<int>(selection->values.channels.count, 1)) {
        TRACE("Vexo: slot %d has %d channels, no control in column %d\n", m_slot, selection->values.channels.count,
              column + 1);
        return VexoPlaceReason::BeyondChannels;
    }
    return VexoPlaceReason::Placed;
}

// Emptying a channel selection's cell leaves the unit without channels: the other columns go too.
bool VexoUnitGrid::Empty(int row, int column, VexoControlType type)
{
    VexoPanelControl* old = Cell(row, column);
    if (!old)
        return false;
    const bool channelSelection = old->type == VexoControlType::IRBC;
    Remove(old);
    // Only emptying the cell to NOC drops the channel and columns 1 to 3; replacing the selection
    // with another type keeps them.
    if (channelSelection && type == VexoControlType::NOC) {
        m_unit.activeChannel = 0;
        RemoveColumnsFrom(1);
    }
    return true;
}

VexoPlaceReason VexoUnitGrid::RoomRule(int row, VexoControlType type, int column) const
{
    const VexoControlTypeRow* info = VexoFindControlType(type);
    // Empty has already cleared the row when this cell held the selection, so only a second
    // selection elsewhere is refused.
    if (type == VexoControlType::IRBC && m_unit.channelSelectionRow != 0)
        return VexoPlaceReason::SecondChannelSelection;
    // info is not null here, because Place returns earlier for a code without a type.
    if (!info->Group())
        return VexoPlaceReason::Placed;
    const bool lastRow = row >= VEXO_ROWS;
    // grid is indexed from 0, so grid[row] is the row below; row 8 has none.
    if (lastRow || (!info->belowGivesWay && m_unit.grid[size_t(row)][size_t(column)]))
        return info->noRoom;
    return VexoPlaceReason::Placed;
}

VexoPanelControl** VexoUnitGrid::Below(int row, int column)
{
    return row < VEXO_ROWS ? &Cell(row + 1, column) : nullptr;
}

VexoPlacement VexoUnitGrid::SetGroupValues(int row, int column, const VexoControlValues& record)
{
    if (!InRange(row, 1, VEXO_ROWS) || !InRange(column, 0, VEXO_COLUMNS - 1))
        return {nullptr, VexoPlaceReason::NoCell, false};
    VexoPanelControl* control = Cell(row, column);
    const VexoControlTypeRow* info = control ? VexoFindControlType(control->type) : nullptr;
    if (!info || !info->Group())
        return {nullptr, VexoPlaceReason::NoGroup, false};
    const bool channelSelection = control->type == VexoControlType::IRBC;
    if (channelSelection)
        m_unit.activeChannel = 0;

    int first = 0;
    // The scan runs upward, so first ends at the group's top row, and every cell the group held is
    // freed.
    for (int r = VEXO_ROWS; r >= 1; --r)
        if (Cell(r, column) == control) {
            Cell(r, column) = nullptr;
            first = r;
        }
    // At least the group's own first row; at most the free rows down to row 8.
    const int wanted = std::max<int>(record.Count(), 1);
    int count = 0;
    // A group in row 3 that wants 4 rows, with row 5 taken, gets rows 3 and 4; the result then
    // carries the type's cut reason.
    while (count < wanted && first + count <= VEXO_ROWS && !Cell(first + count, column))
        ++count;
    for (int r = first; r < first + count; ++r)
        Cell(r, column) = control;
    if (channelSelection)
        RemoveColumnsFrom(count);

    control->values = record;
    // The stored count is the number of rows that fit, not the number asked for.
    control->values.SetCount(uint8_t(count));
    return {control, count < wanted ? info->cut : VexoPlaceReason::Placed, true};
}

void VexoUnitGrid::Remove(VexoPanelControl* control)
{
    for (auto& cells : m_unit.grid)
        for (VexoPanelControl*& cell : cells)
            if (cell == control)
                cell = nullptr;
    if (control->type == VexoControlType::IRBC)
        m_unit.channelSelectionRow = 0;
    // Erasing the owning pointer destroys the control, so no pointer to it, the argument included,
    // may be used afterwards.
    std::erase_if(m_unit.controls, [control](const auto& owned) { return owned.get() == control; });
}

void VexoUnitGrid::RemoveColumnsFrom(int first)
{
    for (int row = 1; row <= VEXO_ROWS; ++row)
        for (int column = std::max(first, 0); column < VEXO_COLUMNS; ++column)
            if (VexoPanelControl* control = Cell(row, column))
                Remove(control);
}

bool VexoUnitGrid::Holds(const VexoPanelControl* control) const
{
    return std::any_of(m_unit.controls.begin(), m_unit.controls.end(),
                       [control](const auto& owned) { return owned.get() == control; });
}

const VexoPanelControl* VexoUnitGrid::ChannelSelection() const
{
    if (!InRange(m_unit.channelSelectionRow, 1, VEXO_ROWS))
        return nullptr;
    // The selection always stands in column 0 at its recorded row.
    const VexoPanelControl* control = m_unit.grid[size_t(m_unit.channelSelectionRow - 1)][0];
    return control && control->type == VexoControlType::IRBC ? control : nullptr;
}
