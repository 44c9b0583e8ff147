#pragma once
// Tells that the window thread makes progress during a long step that keeps its event loop from
// running (a save's pack, an archive's unpack, a copy, a purge it waits for), so that whoever
// watches it (the service manager's watchdog) does not take it for hung. The long steps tell it
// as they go, block by block, beside their stop check; the application installs the signal on
// its window thread. Progress told on another thread counts only while the window thread waits
// for that thread (ProgressWaitedFor): a window thread that makes no progress sends none.

#include "basalt_export.h"

#include <functional>

// Installs `signal` (empty removes it) for the calling thread, the window thread. It is called
// under a lock of its own, so it must not tell progress itself; it paces itself.
BASALT_EXPORT void SetProgressSignal(std::function<void()> signal);
// A step of a long step is done.
BASALT_EXPORT void SignalProgress();

// While one of these lives, on the window thread, the progress of other threads counts as its own:
// it waits for them.
class BASALT_EXPORT ProgressWaitedFor {
public:
    ProgressWaitedFor();
    ~ProgressWaitedFor();
    ProgressWaitedFor(const ProgressWaitedFor&) = delete;
    ProgressWaitedFor& operator=(const ProgressWaitedFor&) = delete;
};
