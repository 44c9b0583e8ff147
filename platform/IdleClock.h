#pragma once
// The clock of the idle logout: a monotonic clock's milliseconds. Nothing in the program changes
// it, no setting and no variable of the environment; a test drives it by a library of its own,
// linked in or preloaded, that defines both functions (the calls into this library come to it
// first).

#include "basalt_export.h"

#include <cstdint>

// Whether the clock is a test's: the idle logout then checks often and traces what it saw.
BASALT_EXPORT bool IdleClockIsDriven();
BASALT_EXPORT int64_t IdleClockMilliseconds();
