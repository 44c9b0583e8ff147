#pragma once
// The wall station model's invariant: every listed control of a front unit stands in its grid,
// and every control of the grid is listed, once.

#include "CVexoManager.h"

#include <set>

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
