/*
 * Pairs the codes of control types, button actions and front-unit types with the names the project
 * lines use, and looks them up either way by an exact, case-sensitive linear search in which the
 * first match wins.
 */
#include "VexoControlType.h"

namespace {

constexpr VexoNameEntry kControlTypes[] = {
    {int(VexoControlType::SBC), "SBC"},   {int(VexoControlType::PBC), "PBC"},   {int(VexoControlType::RBC), "RBC"},
    {int(VexoControlType::UDMC), "UDMC"}, {int(VexoControlType::ABC), "ABC"},   {int(VexoControlType::IRBC), "IRBC"},
    {int(VexoControlType::NOC), "NOC"},
};

constexpr VexoNameEntry kActions[] = {
    {VEXO_ACTION_MATRIX_PRESET, "Z4700PRESETLOAD"},
    {VEXO_ACTION_REMOTE_PRESET, "OstraAPRESETLOAD"},
    {VEXO_ACTION_NONE, "NONE"},
};

constexpr VexoNameEntry kUnitTypes[] = {
    {VEXO_UNIT_4, "Vexo-4"},
    {VEXO_UNIT_6, "Vexo-6"},
    {VEXO_UNIT_NONE, "na"},
};

} // namespace

const std::span<const VexoNameEntry> VexoControlTypeNames(kControlTypes);
const std::span<const VexoNameEntry> VexoActionNames(kActions);
const std::span<const VexoNameEntry> VexoUnitTypeNames(kUnitTypes);

int VexoCodeOfName(std::span<const VexoNameEntry> table, std::string_view name, bool* found)
{
    for (const VexoNameEntry& entry : table)
        if (name == entry.name) {
            if (found)
                *found = true;
            return entry.code;
        }
    // Names such as "na", "NONE" or "SBC" also have code 0, so only found tells them apart from an
    // unknown name.
    if (found)
        *found = false;
    return 0;
}

const char* VexoNameOfCode(std::span<const VexoNameEntry> table, int code)
{
    for (const VexoNameEntry& entry : table)
        if (entry.code == code)
            return entry.name;
    return "";
}
