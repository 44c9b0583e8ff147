#pragma once
// One running instance per program folder: an exclusive lock on a lock file, held for the life
// of the object (the kernel drops it when the process ends, however it ends).

#include "UniqueFd.h"

#include <string>

class CSingleInstance {
public:
    enum class State { Acquired, AlreadyRunning, NoLock };

    // Takes the lock on `lockFile` (created owner-only, never through a link).
    explicit CSingleInstance(const std::string& lockFile);
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    State GetState() const { return m_state; }
    bool IsAlreadyRunning() const { return m_state == State::AlreadyRunning; }

    // The lock file of the program folder: "Kelonet.lock" there, or, when the folder is not
    // writable, one named after the folder in $XDG_RUNTIME_DIR.
    static std::string LockFileFor(const std::string& programFolder);

private:
    UniqueFd m_fd;  // its closing drops the lock
    State m_state = State::NoLock;
};
