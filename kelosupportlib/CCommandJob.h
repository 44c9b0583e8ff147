#pragma once
// One run of an outside program on a thread of its own, through the platform's launcher: the
// program's standard output and error are collected, it is killed at the time limit or when the
// job is cancelled, and the job's owner joins the thread (the destructor cancels and joins). The
// result goes to a callback on the job's thread, which must write only into state shared with
// the owner, never into the owner itself.

#include "CCommandRunner.h"
#include "CDeviceWorker.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCommandJob {
public:
    using Done = std::function<void(CommandResult&&)>;

    // Starts the program at once (a relative program path with a '/' lies below the program
    // folder); `done` is told its result, also when it was killed.
    CCommandJob(std::vector<std::string> argv, Done done);
    ~CCommandJob();
    CCommandJob(const CCommandJob&) = delete;
    CCommandJob& operator=(const CCommandJob&) = delete;

    // Kills the program if it still runs; from the owner's thread.
    void Cancel();
    bool IsFinished() const { return m_finished.load(); }

private:
    void Run(std::vector<std::string> argv, Done done);

    std::atomic<bool> m_finished{false};
    // Its stop is the cancel, which the launcher's wait watches. Last: it goes first, so the
    // thread never outlives the state above.
    CDeviceWorker m_worker;
};
