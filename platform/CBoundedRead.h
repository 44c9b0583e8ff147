#pragma once
// The one read loop for files named from outside (a line, a setting, the command line, an archive
// entry): block by block from a source, until its end, the program's stop or a bound on the bytes.
// The stop is asked before every block, so it ends even one huge entry, and every block tells the
// window thread's progress (ProgressSignal), so that a long read there is not taken for a hang;
// the bound ends a file that never ends (/proc has such files that fstat calls plain and empty)
// or one far too large to be meant, so that neither holds the user-interface thread for long.

#include "basalt_export.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

class BASALT_EXPORT CBoundedRead {
public:
    // Fills up to `size` bytes: how many, 0 at the end, below 0 on an error (errno set).
    using Source = std::function<ssize_t(char* buffer, size_t size)>;
    enum class State { Reading, AtEnd, Stopped, OverBound, Failed };
    static constexpr uint64_t NO_BOUND = UINT64_MAX;
    // The bound of every reader of text: a project's keyword lines, line files, calendar,
    // condition and data files (see docs/decisions.md for its reason).
    static constexpr uint64_t TEXT_BOUND = uint64_t(256) << 20;

    // `path` names the file in the traces.
    CBoundedRead(std::string path, uint64_t bound, Source source);
    // Reads the descriptor from where it stands.
    CBoundedRead(std::string path, uint64_t bound, int fd);

    // Up to `size` bytes into `buffer`; 0 once the reading has ended, and State says how. A stop
    // (traced) or a block beyond the bound (traced with the bound) ends it for good before that
    // block is handed out, and so does an error (errno as the source left it); at the end, the
    // next call asks the source again (a source moved back by a seek reads on).
    size_t Read(char* buffer, size_t size);
    // Every block to `use` until the reading ends; State says how.
    State ReadAll(const std::function<void(const char* data, size_t size)>& use);

    State GetState() const { return m_state; }
    bool AtEnd() const { return m_state == State::AtEnd; }
    uint64_t Total() const { return m_total; }
    uint64_t Bound() const { return m_bound; }

    // Whether the opened file's size (fstat) is within `bound`: a file larger than it counts as
    // one that can not be opened, traced with its path and the bound.
    static bool SizeWithinBound(int fd, const std::string& path, uint64_t bound);

private:
    std::string m_path;
    uint64_t m_bound;
    Source m_source;
    uint64_t m_total = 0;
    State m_state = State::Reading;
};
