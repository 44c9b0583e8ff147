/*
 * Holds the fixed table of panel control types and answers lookups into it. Each row joins a type
 * code with its two names, its VEXO_ALLOW_* bit, its default values and two lists of value
 * columns: the first for the property page, the second for the saved line. Radio group and channel
 * selection rows also name the placement reasons used when they lack room; the other types give
 * Placed there. Each column names its value kind and its byte offset inside VexoControlValues.
 * VexoControlTypes hands out the whole table, and VexoFindControlType searches it one row at a
 * time.
 */
#include "VexoControlTypes.h"

#include "VexoFrontUnit.h"

#include <cstddef>

namespace {

using enum VexoValueKind;
using enum VexoPlaceReason;

// The byte offset of a member inside the 56-byte value block; nested members and array elements
// such as radio.value[1] work as well.
#define VALUE_AT(member) offsetof(VexoControlValues, member)

constexpr VexoValueColumn kButton[] = {
    {"ON VALUE", Integer, VALUE_AT(button.on)},
    {"OFF VALUE", Integer, VALUE_AT(button.off)},
};

// The page shows the on values first; the line holds the off value, then the on values.
constexpr VexoValueColumn kRadioFields[] = {
    {"ON VALUES", GroupValues, VALUE_AT(radio.value[1])},
    {"OFF VALUE", Integer, VALUE_AT(radio.value[0])},
};
// One column starting at value[0], so the saved line lists the off value and then the on values.
constexpr VexoValueColumn kRadioLine[] = {
    {"VALUES", GroupValues, VALUE_AT(radio.value[0])},
};

constexpr VexoValueColumn kMeter[] = {
    {"INC VALUE", Real, VALUE_AT(meter.step)},
    {"MIN VALUE", Real, VALUE_AT(meter.minimum)},
    {"MAX VALUE", Real, VALUE_AT(meter.maximum)},
};

constexpr VexoValueColumn kAction[] = {
    {"ACTION", Action, VALUE_AT(action.action)},
    {"PRESET NUMBER", Preset, VALUE_AT(action.preset)},
};

constexpr VexoValueColumn kChannels[] = {
    {"LAYERS", Count, VALUE_AT(channels.count)},
};

#undef VALUE_AT

constexpr VexoControlValues kButtonDefaults{.button = {1, 0}};
// Count 2 with value[0] = 0 as the off value, so the two buttons get the on values 1 and 2; the
// rest are filled but unused until the count grows.
constexpr VexoControlValues kRadioDefaults{.radio = {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
// In the struct's order: minimum -80, maximum 0, step 0.5, although the columns show the step
// first.
constexpr VexoControlValues kMeterDefaults{.meter = {-80.0f, 0.0f, 0.5f}};
constexpr VexoControlValues kActionDefaults{.action = {VEXO_ACTION_MATRIX_PRESET, VEXO_ACTION_MATRIX_PRESET}};
constexpr VexoControlValues kChannelDefaults{.channels = {2}};

constexpr VexoControlTypeRow kTypes[] = {
    {VexoControlType::ABC, "action button", "Action Button", VEXO_ALLOW_ABC, 1, false, Placed, Placed,
     kActionDefaults, kAction, kAction, true, true},
    {VexoControlType::PBC, "push button", "Push Button", VEXO_ALLOW_PBC, 1, false, Placed, Placed, kButtonDefaults,
     kButton, kButton, false, false},
    {VexoControlType::RBC, "radio group", "Radio Group", VEXO_ALLOW_RBC, 2, false, NoRoomForRadioGroup, RadioGroupCut,
     kRadioDefaults, kRadioFields, kRadioLine, false, false},
    {VexoControlType::SBC, "switch button", "Switch Button", VEXO_ALLOW_SBC, 1, false, Placed, Placed,
     kButtonDefaults, kButton, kButton, false, false},
    {VexoControlType::UDMC, "up/down meter", "UpDown Meter", VEXO_ALLOW_UDMC, 1, false, Placed, Placed,
     kMeterDefaults, kMeter, kMeter, false, false},
    {VexoControlType::IRBC, "channel selection", "Channel Selection", VEXO_ALLOW_IRBC, 2, true,
     NoRoomForChannelSelection, ChannelSelectionCut, kChannelDefaults, kChannels, kChannels, true, false},
};

}  // namespace

std::span<const VexoControlTypeRow> VexoControlTypes() { return kTypes; }

const VexoControlTypeRow* VexoFindControlType(VexoControlType type)
{
    // A linear search over the six rows; a code with no row, such as NOC, falls through to null.
    for (const VexoControlTypeRow& row : kTypes)
        if (row.type == type)
            return &row;
    return nullptr;
}
