#pragma once
// A pipe with no writer, made where the program opens a file. Whoever opens it for reading would
// wait for a writer for ever. A thread here stands in as that writer: its open ends as soon as
// anyone opens the pipe for reading; it notes that and closes at once, so that the opener goes on
// and reads the end. A test that checks Opened() then fails where the open would have hung it.
// (An open for reading and writing never waits; one that closes again at once may pass unnoticed.)
// The pipe is reached through a descriptor of its own, also after its name was removed.

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

class PipeWithoutWriter {
public:
    explicit PipeWithoutWriter(std::string path) : m_path(std::move(path))
    {
        if (mkfifo(m_path.c_str(), 0600) == 0)
            m_pipe.Reset(open(m_path.c_str(), O_PATH | O_CLOEXEC));
        if (m_pipe.IsOpen())
            m_writer = std::thread([this] { StandIn(); });
    }
    ~PipeWithoutWriter() { Remove(); }
    PipeWithoutWriter(const PipeWithoutWriter&) = delete;
    PipeWithoutWriter& operator=(const PipeWithoutWriter&) = delete;

    // Whether anyone opened the pipe for reading since it was made.
    bool Opened() const { return m_opened; }
    // Stops standing in and removes the pipe.
    void Remove()
    {
        if (!m_writer.joinable())
            return;
        m_removing = true;
        // A reader of its own ends the writer's open.
        const UniqueFd reader(open(Reopened().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        m_writer.join();
        unlink(m_path.c_str());
    }

private:
    std::string Reopened() const { return "/proc/self/fd/" + std::to_string(m_pipe.Get()); }
    void StandIn()
    {
        for (;;) {
            const UniqueFd writer(open(Reopened().c_str(), O_WRONLY | O_CLOEXEC));
            if (m_removing)
                return;
            if (writer.IsOpen())
                m_opened = true;
        }
    }

    std::string m_path;
    UniqueFd m_pipe;  // O_PATH
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_removing{false};
    std::thread m_writer;
};
