#pragma once
// The lock a writer of the settings profile holds while it writes: the file `<profile>.lock`,
// made exclusively, as Qt's own lock files are made, so that the program, other copies of it and
// any other program writing the profile through Qt take turns. Unlike Qt's, it never waits on
// what stands at the name: a pipe, a device, a folder or a link there is never opened for a wait
// and the lock is not taken; a lock file a live writer holds is waited for a bounded time; one
// left by a writer that ended is taken over.

#include "FileClock.h"
#include "UniqueFd.h"
#include "basalt_export.h"

#include <chrono>
#include <string>

class BASALT_EXPORT CSettingsLock {
public:
    // A writer holds the lock for the few milliseconds that rewriting a file of a few KiB takes.
    static constexpr std::chrono::milliseconds WAIT{1000};
    // A lock file older than this is taken over from a live process too: that process hangs or
    // is not the one that made it (its id taken again). Qt's settings take the same age.
    static constexpr std::chrono::seconds STALE_AGE{30};

    // Takes the lock of the profile file `profile`, waiting at most `wait` for another writer;
    // `clock` judges the lock file's age and times the wait.
    explicit CSettingsLock(const std::string& profile, std::chrono::milliseconds wait = WAIT,
                           FileClock& clock = FileClock::System());
    // Removes the lock file when held.
    ~CSettingsLock();
    CSettingsLock(const CSettingsLock&) = delete;
    CSettingsLock& operator=(const CSettingsLock&) = delete;

    bool IsHeld() const { return m_fd.IsOpen(); }
    // Why it is not held: the lock file's path and the reason.
    const std::string& Failure() const { return m_failure; }

private:
    enum class Found { Held, Removed, Refused };

    // Makes the lock file; false with errno when it can not be made (EEXIST: something is there).
    bool Create();
    // Looks at what stands at the name through a descriptor opened without waiting: a lock file a
    // live writer holds, a stale one (removed) or anything else.
    Found LookAtExisting(FileClock& clock);

    std::string m_path;
    UniqueFd m_fd;
    std::string m_failure;
};
