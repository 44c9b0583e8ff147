#pragma once
// A front unit in one slot of a wall panel: type, button labels, and its controls on a grid of
// 8 rows (the button positions) by 4 columns (the channel layers).

#include "VexoPanelControl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int VEXO_SLOTS = 3;
constexpr int VEXO_ROWS = 8;
constexpr int VEXO_COLUMNS = 4;
constexpr int VEXO_LABELS = 8;
// Longest type name and label; longer texts are cut.
constexpr size_t VEXO_TEXT_LENGTH = 31;

// Bits of the allowed control types of a row.
constexpr uint32_t VEXO_ALLOW_SBC = 0x01;
constexpr uint32_t VEXO_ALLOW_PBC = 0x02;
constexpr uint32_t VEXO_ALLOW_RBC = 0x04;
constexpr uint32_t VEXO_ALLOW_UDMC = 0x10;
constexpr uint32_t VEXO_ALLOW_ABC = 0x20;
constexpr uint32_t VEXO_ALLOW_IRBC = 0x80000000;

struct VexoFrontUnit {
    std::string typeName = "unknown";  // "Vexo-4", "Vexo-6", or "unknown" until a type is set
    int32_t type = 0;                  // VEXO_UNIT_4, VEXO_UNIT_6, 0 none
    std::array<std::string, VEXO_LABELS> labels;  // label n at index n - 1
    std::array<uint32_t, VEXO_ROWS> allowedTypes{};  // VEXO_ALLOW_* of each row, written by the unit's view
    int32_t slot = 0;                // the slot the unit was created in; swapping slots keeps it
    int32_t channelSelectionRow = 0;  // 1..8, 0 when there is no channel selection
    int32_t activeChannel = 0;        // 0..3
    // Every control of the unit in order of placement; the unit owns them.
    std::vector<std::unique_ptr<VexoPanelControl>> controls;
    // [row - 1][column]: a control spanning rows stands in each of its cells; null is empty.
    std::array<std::array<VexoPanelControl*, VEXO_COLUMNS>, VEXO_ROWS> grid{};
};
