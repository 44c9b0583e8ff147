#pragma once
// The type table of the panel controls: one row per type in the order of the property panel's
// type selector. "Not used" (NOC) has no row: placing it empties the cell.

#include "VexoControlTypeRow.h"

#include <span>

std::span<const VexoControlTypeRow> VexoControlTypes();
// The row of the type, null for NOC and codes without a type.
const VexoControlTypeRow* VexoFindControlType(VexoControlType type);
