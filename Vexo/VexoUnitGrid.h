#pragma once
// The placement rules of one front unit's grid: which control a cell takes, the rows a group
// spans, and the channel selection's bound on the other columns. Answers what it did and why;
// shows nothing and marks nothing (the configuration model does).
//
// Rows are 1..8 and columns 0..3 here; a row or column out of range places nothing.

#include "VexoFrontUnit.h"
#include "VexoPlacement.h"

class VexoUnitGrid {
public:
    // `slot` names the unit in traces.
    VexoUnitGrid(VexoFrontUnit& unit, int slot) : m_unit(unit), m_slot(slot) {}

    // Replaces the cell's control with a new one of the type and its defaults; NOC only empties
    // the cell. A new channel selection keeps the controls of the other columns (its line's count
    // decides them).
    VexoPlacement Place(int row, VexoControlType type, int column);
    // The count and values of the radio group or channel selection in the cell: the group takes
    // the rows of the count down from its first row as far as they are free, at least its first.
    VexoPlacement SetGroupValues(int row, int column, const VexoControlValues& record);
    // Clears every cell that holds the control and discards it.
    void Remove(VexoPanelControl* control);
    // Removes every control standing in the columns from `first` to the last.
    void RemoveColumnsFrom(int first);
    bool Holds(const VexoPanelControl* control) const;
    // The unit's channel selection, or null.
    const VexoPanelControl* ChannelSelection() const;

private:
    // Why the type can not stand in the column; Placed when it can.
    VexoPlaceReason ColumnRule(VexoControlType type, int column) const;
    // Removes the cell's control; false when the cell was empty.
    bool Empty(int row, int column, VexoControlType type);
    // Why a new control of the type finds no room at the cell; Placed when it does.
    VexoPlaceReason RoomRule(int row, VexoControlType type, int column) const;
    // The cell below, which groups take as well; null below row 8.
    VexoPanelControl** Below(int row, int column);
    VexoPanelControl*& Cell(int row, int column) { return m_unit.grid[size_t(row - 1)][size_t(column)]; }

    VexoFrontUnit& m_unit;
    int m_slot;
};
