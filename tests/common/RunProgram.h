#pragma once
// Runs helper programs for tests. A program is started with posix_spawn, whose child only
// duplicates descriptors and executes: nothing of this process runs in it. (QProcess and fork
// start their child in a way whose child side ThreadSanitizer mistakes for this process's own
// calls, and the sanitizer then stops seeing the calling thread's locks, or stops the test.)

#include "UniqueFd.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <vector>

extern char** environ;

// A program running beside the test, its standard input, output and error on pipes of this
// process. The object ends the program (killed when it still runs) and reaps it when it goes.
class ChildProgram {
public:
    // argv[0]: a path, or a name on the search path. Standard input is a pipe that Write fills,
    // or the file open at inputFd.
    explicit ChildProgram(const std::vector<std::string>& argv, int inputFd = -1)
    {
        int input[2], output[2], errors[2];
        UniqueFd childInput;
        if (inputFd < 0) {
            if (pipe2(input, O_CLOEXEC) != 0)
                return;
            m_input.Reset(input[1]);
            childInput.Reset(input[0]);
        }
        if (pipe2(output, O_CLOEXEC) != 0)
            return;
        m_output.Reset(output[0]);
        UniqueFd childOutput(output[1]);
        if (pipe2(errors, O_CLOEXEC) != 0)
            return;
        m_errors.Reset(errors[0]);
        UniqueFd childErrors(errors[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inputFd < 0 ? childInput.Get() : inputFd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childOutput.Get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childErrors.Get(), STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
            m_pid = pid;
            m_ended.Reset(int(syscall(SYS_pidfd_open, pid, 0)));
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProgram()
    {
        if (!Ended())
            Kill();
        Wait();
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return m_pid > 0; }

    // Writes to the program's standard input; false when it does not take it.
    bool Write(const std::string& text)
    {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t count = ::write(m_input.Get(), text.data() + done, text.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            done += size_t(count);
        }
        return true;
    }
    void CloseInput() { m_input.Reset(); }

    // The next line of standard output without its end ("" with false when the output ends, or
    // the time passes, first). timeoutMs < 0: no limit.
    bool ReadLine(std::string& line, int timeoutMs = -1)
    {
        if (!PumpUntil([&] { return m_output_text.find('\n') != std::string::npos; }, timeoutMs)) {
            line.clear();
            return false;
        }
        const size_t end = m_output_text.find('\n');
        line = m_output_text.substr(0, end);
        m_output_text.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
    // Waits until standard output, not yet taken, holds `marker`.
    bool WaitForOutput(const std::string& marker, int timeoutMs = -1)
    {
        return PumpUntil([&] { return m_output_text.find(marker) != std::string::npos; }, timeoutMs);
    }

    // True once the program has ended; does not wait.
    bool Ended()
    {
        Pump(0);
        return Reap(WNOHANG);
    }
    // Waits for the end, reading what the program writes meanwhile; false when the time passes first.
    bool Wait(int timeoutMs = -1)
    {
        if (!Started())
            return false;
        if (!PumpUntil([&] { return Reap(WNOHANG); }, timeoutMs) && (timeoutMs >= 0 || !Reap(0)))
            return false;
        Drain();
        return true;
    }
    void Kill()
    {
        if (Started() && !m_reaped)
            ::kill(m_pid, SIGKILL);
    }

    // After the end: whether the program ended by itself, and its exit code.
    bool Exited() const { return m_reaped && WIFEXITED(m_status); }
    int ExitCode() const { return Exited() ? WEXITSTATUS(m_status) : -1; }
    bool Succeeded() const { return ExitCode() == 0; }
    // Standard output not taken by ReadLine, and standard error, so far.
    const std::string& Output() const { return m_output_text; }
    const std::string& Errors() const { return m_errors_text; }

private:
    // Reads what arrives on standard output and error until `done` holds, both end, or the time
    // passes; true when `done` holds.
    template <typename Done>
    bool PumpUntil(Done done, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        while (!done()) {
            int wait = -1;
            if (timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return false;
                wait = int(left.count());
            }
            if (!Pump(wait) && !done())
                return false;
        }
        return true;
    }
    // Waits up to waitMs for output, error or the program's end, and reads what is there; false
    // when nothing more can come.
    bool Pump(int waitMs)
    {
        pollfd fds[3] = {{m_output.Get(), POLLIN, 0}, {m_errors.Get(), POLLIN, 0},
                         {m_reaped ? -1 : m_ended.Get(), POLLIN, 0}};
        if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0)
            return false;
        const int ready = ::poll(fds, 3, waitMs);
        if (ready < 0)
            return errno == EINTR;
        if (fds[0].revents)
            ReadFrom(m_output, m_output_text);
        if (fds[1].revents)
            ReadFrom(m_errors, m_errors_text);
        return true;
    }
    // Reads what an ended program left in the pipes.
    void Drain()
    {
        for (;;) {
            pollfd fds[2] = {{m_output.Get(), POLLIN, 0}, {m_errors.Get(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, 0);
            if (ready == 0 || (ready < 0 && errno != EINTR))
                return;
            if (fds[0].revents)
                ReadFrom(m_output, m_output_text);
            if (fds[1].revents)
                ReadFrom(m_errors, m_errors_text);
        }
    }
    static void ReadFrom(UniqueFd& fd, std::string& text)
    {
        char buffer[4096];
        const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR)
            fd.Reset();
    }
    bool Reap(int options)
    {
        if (m_reaped || !Started())
            return m_reaped;
        pid_t ended;
        while ((ended = waitpid(m_pid, &m_status, options)) < 0 && errno == EINTR) {
        }
        m_reaped = ended == m_pid;
        return m_reaped;
    }

    pid_t m_pid = -1;
    UniqueFd m_input, m_output, m_errors;
    UniqueFd m_ended;  // readable once the program has ended
    bool m_reaped = false;
    int m_status = 0;
    std::string m_output_text, m_errors_text;
};

struct ProgramRun {
    bool exited = false;  // the program ran and ended by itself
    int exitCode = -1;
    std::string output;  // its standard output
    std::string errors;  // its standard error
};

// Runs argv (argv[0] a path or a name on the search path) with `input` on its standard input
// and waits for its end.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input = {})
{
    ProgramRun run;
    // The input comes from a file: a program that answers before it has read all its input
    // would block on a pipe that nobody reads while this side writes.
    FILE* inputFile = std::tmpfile();
    if (!inputFile)
        return run;
    const bool written = std::fwrite(input.data(), 1, input.size(), inputFile) == input.size() &&
                         std::fflush(inputFile) == 0 && std::fseek(inputFile, 0, SEEK_SET) == 0;
    if (written) {
        ChildProgram program(argv, fileno(inputFile));
        program.Wait();
        run.exited = program.Exited();
        run.exitCode = program.ExitCode();
        run.output = program.Output();
        run.errors = program.Errors();
    }
    std::fclose(inputFile);
    return run;
}
