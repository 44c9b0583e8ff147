#pragma once
// The process out of file descriptors for the life of the object: the soft limit is lowered and
// every descriptor below it taken, so the next one the code under test asks for is refused
// (EMFILE). The descriptors go and the limit comes back at the end.

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

class ExhaustedDescriptors {
public:
    // Descriptors open before are kept; the limit is lowered so that filling it takes few.
    static constexpr rlim_t LIMIT = 256;

    ExhaustedDescriptors()
    {
        m_ok = getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(m_saved.rlim_cur, LIMIT);
        m_ok = m_ok && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        UniqueFd source(m_ok ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1);
        for (UniqueFd taken; source.IsOpen() && (taken = UniqueFd(fcntl(source.Get(), F_DUPFD_CLOEXEC, 0))).IsOpen();)
            m_taken.push_back(std::move(taken));
        m_taken.push_back(std::move(source));
    }
    ~ExhaustedDescriptors()
    {
        m_taken.clear();
        if (m_ok)
            setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    ExhaustedDescriptors(const ExhaustedDescriptors&) = delete;
    ExhaustedDescriptors& operator=(const ExhaustedDescriptors&) = delete;

    // False when the limit could not be lowered (nothing was taken then).
    bool Holds() const { return m_ok && m_taken.front().IsOpen(); }

private:
    rlimit m_saved{};
    bool m_ok = false;
    std::vector<UniqueFd> m_taken;
};
