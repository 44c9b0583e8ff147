#pragma once
// While it lives, the permission bits of files and folders hold for the calling thread even when
// it runs as root: the thread's effective capabilities lose those that pass over them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), and get them back when it goes. A folder of mode 000
// then can not be listed, as for any other user. Capabilities are the thread's own, so other
// threads keep theirs.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ScopedPermissionChecks {
public:
    ScopedPermissionChecks()
    {
        m_saved = syscall(SYS_capget, &m_header, m_before) == 0;
        if (!m_saved)
            return;
        __user_cap_data_struct lowered[2] = {m_before[0], m_before[1]};
        lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        __user_cap_header_struct header = m_header;
        m_saved = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~ScopedPermissionChecks()
    {
        if (m_saved)
            syscall(SYS_capset, &m_header, m_before);
    }
    ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
    ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_before[2]{};
    bool m_saved = false;
};
