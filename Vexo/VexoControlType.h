#pragma once
// The kinds of panel control, the actions of an action button and the front-unit types, each
// with the names that the project lines use.

#include <cstdint>
#include <span>
#include <string_view>

enum class VexoControlType : uint8_t {
    SBC = 0,    // switch button
    PBC = 1,    // push button
    RBC = 2,    // radio group
    UDMC = 4,   // up/down meter
    ABC = 5,    // action button
    IRBC = 31,  // channel selection
    NOC = 255,  // not used: placing it empties the cell
};

// Actions of an action button.
constexpr int VEXO_ACTION_NONE = 0;
constexpr int VEXO_ACTION_MATRIX_PRESET = 1;  // load a preset of the matrix device
constexpr int VEXO_ACTION_REMOTE_PRESET = 2;  // load a preset of the remote-control module

// Front-unit types.
constexpr int VEXO_UNIT_NONE = 0;
constexpr int VEXO_UNIT_4 = 1;
constexpr int VEXO_UNIT_6 = 2;

struct VexoNameEntry {
    int code;
    const char* name;
};

extern const std::span<const VexoNameEntry> VexoControlTypeNames;
extern const std::span<const VexoNameEntry> VexoActionNames;
extern const std::span<const VexoNameEntry> VexoUnitTypeNames;

// Linear lookups: a name not in the table gives 0 and found = false; a code not in the table
// gives the empty name.
int VexoCodeOfName(std::span<const VexoNameEntry> table, std::string_view name, bool* found = nullptr);
const char* VexoNameOfCode(std::span<const VexoNameEntry> table, int code);
