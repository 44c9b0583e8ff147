/*
 * Points descriptor 2 at an unlinked scratch file for the object's life and restores a saved
 * duplicate on destruction; if the file cannot be made, stderr is left alone.
 */
#pragma once
// The process's standard error goes to a scratch file while the object lives; Text() reads what
// was written so far.

#include "UniqueFd.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class CapturedStderr {
public:
    CapturedStderr()
    {
        char name[] = "/tmp/kelonet-stderr-XXXXXX";
        m_file.Reset(mkstemp(name));
        // Unlinked at once, the file lives only through its descriptor.
        if (m_file.IsOpen())
            unlink(name);
        // Flushing first keeps earlier buffered text out of the capture.
        fflush(stderr);
        m_saved.Reset(dup(STDERR_FILENO));
        if (m_file.IsOpen())
            dup2(m_file.Get(), STDERR_FILENO);
    }
    ~CapturedStderr()
    {
        fflush(stderr);
        if (m_saved.IsOpen())
            dup2(m_saved.Get(), STDERR_FILENO);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string Text() const
    {
        fflush(stderr);
        std::string text;
        char buffer[4096];
        ssize_t n;
        // pread leaves the shared offset where stderr's writes continue.
        for (off_t at = 0; (n = pread(m_file.Get(), buffer, sizeof buffer, at)) > 0; at += n)
            text.append(buffer, size_t(n));
        return text;
    }

private:
    UniqueFd m_file;
    UniqueFd m_saved;
};
