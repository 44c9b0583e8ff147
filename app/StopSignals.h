#pragma once
// SIGINT / SIGTERM end the program cleanly (headless runs are stopped this way), also while a
// modal dialog such as the start-up login or the save prompt runs its own event loop. The handler
// only writes to a pipe, which wakes whichever event loop runs at once; from then on the stop is
// asked for again every 100 ms until the program has ended.

#include "UniqueFd.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

class StopSignals {
public:
    // `stop` runs on this thread, at the first signal and again on every repeat.
    explicit StopSignals(std::function<void()> stop);
    // The signals' handlers before are put back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether a signal came while a listener lives. A listener installs it as the program's stop
    // check (StopCheck.h), which work that holds this thread for long (a file being read, an
    // archive being unpacked) asks between blocks, since no event loop runs meanwhile.
    static bool Requested();

private:
    void OnSignalled();

    std::function<void()> m_stop;
    UniqueFd m_read;
    UniqueFd m_write;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_again;
    void (*m_previousInt)(int) = SIG_DFL;
    void (*m_previousTerm)(int) = SIG_DFL;
};
