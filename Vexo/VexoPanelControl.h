#pragma once
// One control of a front unit's panel: its type, the names it is connected to and the functions
// it runs, and a 56-byte block of values whose meaning follows the type.

#include "VexoControlType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Most on values a radio group holds, after its off value.
constexpr int VEXO_RADIO_VALUES = 12;

struct VexoButtonValues {  // SBC, PBC
    int32_t on;
    int32_t off;
};

struct VexoRadioValues {  // RBC: value[0] is the off value, value[1 .. count] the buttons' on values
    uint8_t count;
    int32_t value[VEXO_RADIO_VALUES];
};

struct VexoMeterValues {  // UDMC
    float minimum;
    float maximum;
    float step;
};

struct VexoActionValues {  // ABC
    int32_t action;
    int32_t preset;
};

struct VexoChannelValues {  // IRBC: count is the number of channels (rows)
    uint8_t count;
};

// The values of a control; bytes not used by its type stay zero. Radio group and channel
// selection keep their count in the first byte.
union VexoControlValues {
    std::array<uint8_t, 56> bytes;
    VexoButtonValues button;
    VexoRadioValues radio;
    VexoMeterValues meter;
    VexoActionValues action;
    VexoChannelValues channels;

    uint8_t Count() const { return bytes[0]; }
    void SetCount(uint8_t count) { bytes[0] = count; }
};
static_assert(sizeof(VexoControlValues) == 56);
static_assert(offsetof(VexoRadioValues, value) == 4);

struct VexoPanelControl {
    VexoControlType type = VexoControlType::SBC;
    std::vector<std::string> connections;  // object names
    std::vector<std::string> functions;    // function names
    VexoControlValues values{};
};
