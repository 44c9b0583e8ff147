#pragma once
// Whether the program is being stopped (SIGINT, SIGTERM). Long reads and copies on the
// user-interface thread ask it between blocks, since no event loop runs meanwhile that could take
// the stop. The application installs the check; without one nothing is stopping.

#include "basalt_export.h"

using StopCheck = bool (*)();

// Replaces the installed check; null removes it.
BASALT_EXPORT void SetStopCheck(StopCheck check);
BASALT_EXPORT bool StopRequested();

// Work that the stop itself asks for (the copy of unsaved changes written when the program is
// stopped) runs to its end: the check answers "not stopping" while one of these lives.
class BASALT_EXPORT StopCheckSuspended {
public:
    StopCheckSuspended();
    ~StopCheckSuspended();
    StopCheckSuspended(const StopCheckSuspended&) = delete;
    StopCheckSuspended& operator=(const StopCheckSuspended&) = delete;

private:
    StopCheck m_suspended;
};
