#pragma once
// The trace of the stand-ins for system services. The program's trace lives in the framework,
// a layer above: the framework installs it here when its library is loaded. Without it a line
// goes nowhere.

#include "basalt_export.h"

#include <cstdarg>

using PLATFORMTRACE = void (*)(const char* format, va_list args);

// Replaces the installed trace; null removes it.
BASALT_EXPORT void a_SetPlatformTrace(PLATFORMTRACE trace);
BASALT_EXPORT void PlatformTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
