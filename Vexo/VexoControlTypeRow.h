#pragma once
// What the configuration knows of one kind of panel control, as one row of the type table
// (VexoControlTypes): the rows a new control takes, its default values, and its value columns as
// the property panel and its VexoControl line show them.

#include "VexoPanelControl.h"
#include "VexoPlacement.h"
#include "VexoValueColumn.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct VexoControlTypeRow {
    VexoControlType type;
    const char* kind;  // in traces: "radio group"
    const char* text;  // the type selector's entry: "Radio Group"
    uint32_t allow;    // its bit in a row's allowed-type mask
    // Rows a new control takes in its column: 1, or 2 for a group, which takes the cell below as well.
    int rows;
    // A group takes a cell below that holds a control by removing that control (else it refuses).
    bool belowGivesWay;
    VexoPlaceReason noRoom;  // a new group refused for want of the cell below
    VexoPlaceReason cut;     // a group that takes fewer rows than its count asks
    VexoControlValues defaults;
    std::span<const VexoValueColumn> fields;  // the property panel's values 1, 2, 3
    std::span<const VexoValueColumn> line;    // the values of its VexoControl line, in order
    // A line whose values do not all read stores none of them; else the values read before the
    // first that does not read are kept.
    bool wholeLine;
    bool connectionsOnly;  // the page edits its connections only, not its functions

    bool Group() const { return rows > 1; }
    // The values as its VexoControl line carries them after the type name.
    std::string LineText(const VexoControlValues& values) const;
    // Reads a line's fields after the type name into the record, value by value; false when one
    // does not read (the record keeps the values read before it).
    bool ReadLine(std::span<const std::string_view> fields, VexoControlValues& record) const;
};
