#pragma once
// One value of a panel control as the property panel and the project lines show it: the caption
// of its field, the kind of value, which says how it is written and read, and where it lies in
// the control's 56 bytes of values. A line's fields are read strictly (the whole field is the
// number); a typed field is read as far as it starts with a number.

#include "VexoPanelControl.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

enum class VexoValueKind {
    Integer,      // an i32, "%d"
    Real,         // an f32, "%.2f"
    GroupValues,  // the group's values from the column's one up to its count, "%d" each joined by ","
    Count,        // the group's count, "%d", 0 .. 8
    Action,       // the action button's action: its name in lines, the action selector on the page
    Preset,       // the action button's preset: "U%.2d" for the preset actions, nothing for the others
};

struct VexoValueColumn {
    const char* caption;  // of the property panel's field
    VexoValueKind kind;
    size_t offset;  // of the value in VexoControlValues

    // The value as lines and the property panel's field show it.
    std::string Text(const VexoControlValues& values) const;
    // Reads the value from the front of a line's fields and drops the fields it used; false when
    // they do not hold it.
    bool ReadFields(std::span<const std::string_view>& fields, VexoControlValues& record) const;
    // Reads a typed field into the record; false when nothing is stored.
    bool ReadTyped(const std::string& text, VexoControlValues& record) const;
    // A value that decides how many rows its group takes: stored through the group's placement.
    bool SizesGroup() const { return kind == VexoValueKind::GroupValues || kind == VexoValueKind::Count; }
    // A value the page edits with the action selector, not with a typed field.
    bool Selected() const { return kind == VexoValueKind::Action; }
};
