#pragma once
// A mount that the test process alone sees, undone when it goes: made in a mount namespace of the
// calling thread's own. Root only; where no such namespace can be made, nothing is mounted.

#include <sched.h>
#include <sys/mount.h>

#include <string>

class ScopedMount {
public:
    // mount(2)'s arguments; `target` must be there already.
    ScopedMount(const std::string& source, std::string target, const char* type, unsigned long flags,
                const char* data = nullptr)
        : m_target(std::move(target))
    {
        m_mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount(source.c_str(), m_target.c_str(), type, flags, data) == 0;
    }
    ~ScopedMount()
    {
        if (m_mounted)
            umount2(m_target.c_str(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool Mounted() const { return m_mounted; }

private:
    std::string m_target;
    bool m_mounted = false;
};
