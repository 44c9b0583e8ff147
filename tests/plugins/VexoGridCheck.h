#pragma once
// The wall station model's invariant: every listed control of a front unit stands in its grid,
// and every control of the grid is listed, once. And what a slot holds, as text to compare.

#include "CVexoManager.h"
#include "VexoControlTypes.h"

#include <set>
#include <string>

// The first slot whose unit breaks the invariant, 0 when none does.
inline int FirstInconsistentSlot(const CVexoManager& model)
{
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        const VexoFrontUnit* unit = model.GetFrontUnit(slot);
        if (!unit)
            continue;
        std::set<const VexoPanelControl*> inGrid, listed;
        for (const auto& row : unit->grid)
            for (const VexoPanelControl* control : row)
                if (control)
                    inGrid.insert(control);
        for (const auto& control : unit->controls)
            listed.insert(control.get());
        if (inGrid != listed || listed.size() != unit->controls.size())
            return slot;
    }
    return 0;
}

// The occupied cells of a slot, "<row>c<column>=" and what `describe` makes of the cell's
// control, blank-separated; columns counted from 1.
template <class Describe>
std::string DescribeCells(const CVexoManager& model, int slot, Describe describe)
{
    std::string text;
    for (int row = 1; row <= VEXO_ROWS; ++row)
        for (int column = 0; column < VEXO_COLUMNS; ++column)
            if (const VexoPanelControl* control = model.GetControl(slot, row, column))
                text += (text.empty() ? "" : " ") + std::to_string(row) + "c" + std::to_string(column + 1) + "=" +
                        describe(*control);
    return text;
}

// The occupied cells of a slot, "<row>c<column>=<type>".
inline std::string Picture(const CVexoManager& model, int slot)
{
    return DescribeCells(model, slot, [](const VexoPanelControl& control) -> std::string {
        return VexoNameOfCode(VexoControlTypeNames, int(control.type));
    });
}

// All that a configuration keeps of a slot: each cell's type, values, functions and connections,
// then the labels.
inline std::string Contents(const CVexoManager& model, int slot)
{
    std::string text = DescribeCells(model, slot, [](const VexoPanelControl& control) {
        const VexoControlTypeRow* info = VexoFindControlType(control.type);
        return std::string(VexoNameOfCode(VexoControlTypeNames, int(control.type))) + "(" +
               (info ? info->LineText(control.values) : std::string()) + ";" +
               CVexoManager::GetFunctionText(&control) + ";" + CVexoManager::GetConnectionText(&control) + ")";
    });
    for (int n = 1; n <= VEXO_LABELS; ++n)
        text += " label" + std::to_string(n) + "=" + model.GetLabel(slot, n);
    return text;
}
