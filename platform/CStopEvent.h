#pragma once
// A stop or wake signal that a thread can wait on together with its sockets (an eventfd): once
// set, every poll on Fd() returns at once until Reset. Workers wait on it beside whatever they
// block on, so that a stop request from another thread ends the wait whatever the peer does.

#include "UniqueFd.h"
#include "basalt_export.h"

class BASALT_EXPORT CStopEvent {
public:
    CStopEvent();
    CStopEvent(const CStopEvent&) = delete;
    CStopEvent& operator=(const CStopEvent&) = delete;

    // -1 when no descriptor could be made (the descriptors ran out): then nothing sets the
    // signal, so whoever would wait on it must not start what only a stop could end.
    int Fd() const { return m_fd.Get(); }
    void Set();
    // Clears the signal; true when it was set.
    bool Reset();
    bool IsSet() const;
    // Waits up to timeoutMs; true when the event was set.
    bool Wait(int timeoutMs) const;

private:
    UniqueFd m_fd;
};
