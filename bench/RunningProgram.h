#pragma once
// The built program as a user starts it, for the benchmarks that time it from outside: a copy of
// the program folder with the demo project (and lines added to it), started headless in a process
// of its own, a console client, and the end by SIGTERM.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

inline double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A figure of /proc/<pid>/status in KiB: "VmRSS:" the resident set, "VmHWM:" its peak.
inline long StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + field.size());
    return 0;
}

inline long ResidentKiB(pid_t pid)
{
    return StatusKiB(pid, "VmRSS:");
}

// A client of the program's telnet console on the loopback.
class Console {
public:
    // To the console at `to`, from the local address `from` when one is given.
    bool Connect(int attempts = 3000, const char* to = "127.0.0.1", const char* from = nullptr)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(23);
        inet_pton(AF_INET, to, &address.sin_addr);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        if (from)
            inet_pton(AF_INET, from, &source.sin_addr);
        for (int attempt = 0; attempt < attempts; ++attempt) {
            m_fd = socket(AF_INET, SOCK_STREAM, 0);
            if (from && bind(m_fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0)
                return false;
            if (connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                return true;
            close(m_fd);
            m_fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    ~Console()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // Sends a line without waiting for its reply; false when it could not be sent.
    bool Send(const std::string& line)
    {
        const std::string request = line + "\r\n";
        return send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    }
    // Reads what the console sends until it holds `expected`, waiting no longer than `patience`;
    // false when it never does.
    bool ReadUntil(const std::string& expected, std::chrono::seconds patience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::string received;
        char buffer[4096];
        while (received.find(expected) == std::string::npos) {
            pollfd ready{m_fd, POLLIN, 0};
            const auto left = deadline - std::chrono::steady_clock::now();
            const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
            if (ms <= 0 || poll(&ready, 1, ms) <= 0)
                return false;
            const ssize_t length = recv(m_fd, buffer, sizeof buffer, 0);
            if (length <= 0)
                return false;
            received.append(buffer, size_t(length));
        }
        return true;
    }
    // Sends a line and reads until its reply line has come; the time it took, or -1.
    double Ask(const std::string& line, std::string* answer = nullptr)
    {
        const std::string request = line + "\r\n";
        const auto start = std::chrono::steady_clock::now();
        if (send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return -1;
        std::string reply;
        char buffer[512];
        while (reply.find("\r\n") == std::string::npos) {
            const ssize_t length = recv(m_fd, buffer, sizeof buffer, 0);
            if (length <= 0)
                return -1;
            reply.append(buffer, size_t(length));
        }
        if (answer)
            *answer = reply;
        return Milliseconds(std::chrono::steady_clock::now() - start);
    }

private:
    int m_fd = -1;
};

inline std::string TempFolder()
{
    char pattern[] = "/tmp/kelonet-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

// Copies the built program folder and the demo project into `folder` (with `extraLines` at the
// project's end) and starts the program headless with `settings` as its settings file; `started`
// gets the moment of the start, after the copying. With `trace` its trace goes to <folder>/out too.
inline pid_t StartProgram(const std::string& folder, const std::string& settings,
                          const std::string& extraLines = {}, std::chrono::steady_clock::time_point* started = nullptr,
                          bool trace = false)
{
    const std::string programFolder = folder + "/program";
    const std::string copy = "cp -r '" KELONET_BIN_DIR "/.' '" + programFolder + "' && rm -f '" + programFolder +
                             "/Kelonet.lock' && cp '" KELONET_SOURCE_DIR "/demo/Demo.pn' '" + folder + "/Demo.pn'";
    if (std::system(("mkdir -p '" + programFolder + "' && " + copy).c_str()) != 0)
        return -1;
    std::ofstream(folder + "/Kelo.ini") << settings;
    if (!extraLines.empty())
        std::ofstream(folder + "/Demo.pn", std::ios::app) << extraLines;
    if (started)
        *started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (trace)
            setenv("KELONET_TRACE", "1", 1);
        else
            unsetenv("KELONET_TRACE");
        const std::string log = folder + "/out";
        // One open file for both, so that neither writes over the other's lines.
        if (!std::freopen(log.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            _exit(126);
        const std::string program = programFolder + "/Kelonet";
        const std::string settingsFile = folder + "/Kelo.ini";
        const std::string project = folder + "/Demo.pn";
        execl(program.c_str(), program.c_str(), "--program-folder", programFolder.c_str(), "--settings",
              settingsFile.c_str(), project.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// SIGTERM and the wait for the end: the time it took, or -1 when the program outlived `limit`
// (it is then killed).
inline double Terminate(pid_t pid, std::chrono::seconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    while (std::chrono::steady_clock::now() - start < limit) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return Milliseconds(std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}
