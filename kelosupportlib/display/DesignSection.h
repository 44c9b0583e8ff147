#pragma once
// The design formulas of the equaliser's sections: one EQSECTION becomes one normalised
// second-order digital section.

#include "display/EQSECTION.h"

// Fills `coefficients` for `section` at the sample rate `fs`. A bypassed section gets the unity
// record. A type above 9, an order other than 1 or 2 for the shelf, pass and all-pass types, and
// a section the formulas cannot design (frequency not in (0, fs/2), q not above 0 where the type
// uses it, a result that is not finite) leave the record as it was; the last case is traced.
void DesignSection(const EQSECTION* section, EQCOEFFICIENTS* coefficients, float fs);
