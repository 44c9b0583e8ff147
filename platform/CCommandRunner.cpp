#include "CCommandRunner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace {

// Folders searched after PATH, so system programs are found from a user's session too.
constexpr const char* kSystemFolders = "/usr/local/sbin:/usr/sbin:/sbin:/usr/local/bin:/usr/bin:/bin";

// Children whose wait ended while they ran; collected later so none stays a zombie.
std::mutex g_leftMutex;
std::vector<pid_t> g_leftRunning;

void CollectLeftChildren()
{
    std::lock_guard<std::mutex> lock(g_leftMutex);
    g_leftRunning.erase(std::remove_if(g_leftRunning.begin(), g_leftRunning.end(),
                                       [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                        g_leftRunning.end());
}

void LeaveRunning(pid_t pid)
{
    std::lock_guard<std::mutex> lock(g_leftMutex);
    g_leftRunning.push_back(pid);
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* env = std::getenv("PATH");
    std::string folders = std::string(env ? env : "") + ":" + kSystemFolders;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && IsExecutableFile(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return {};
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Everything the child needs, prepared before the fork: after it only async-signal-safe calls.
struct PreparedCommand {
    std::string path;
    std::vector<char*> argv;
    const CommandIdentity* identity = nullptr;
};

bool NeedsIdentitySwitch(const CommandIdentity& id)
{
    return ::geteuid() == 0 || id.uid != ::geteuid() || id.gid != ::getegid();
}

[[noreturn]] void ChildFailed(int errorPipe, int error)
{
    ssize_t ignored = ::write(errorPipe, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

[[noreturn]] void ExecChild(const PreparedCommand& command, int errorPipe, int devNull)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        ::sigaction(sig, &dfl, nullptr);
    if (devNull >= 0)
        ::dup2(devNull, STDIN_FILENO);
    // Descriptors of this process (sockets, files) must not reach the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (const CommandIdentity* id = command.identity) {
        if (::setgroups(id->groups.size(), id->groups.data()) != 0 || ::setgid(id->gid) != 0 ||
            ::setuid(id->uid) != 0)
            ChildFailed(errorPipe, errno);
    }
    ::execv(command.path.c_str(), command.argv.data());
    ChildFailed(errorPipe, errno);
}

CommandResult ResultOf(int status)
{
    if (WIFEXITED(status))
        return CommandResult::Exit(WEXITSTATUS(status));
    return {CommandResult::Status::Signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0, 0};
}

// Waits for the child up to waitMs or until cancelFd is readable.
CommandResult WaitForChild(pid_t pid, int waitMs, int cancelFd)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    Fd pidFd(int(::syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return ResultOf(status);
        if (r < 0 && errno != EINTR)
            return {CommandResult::Status::NotStarted, 0, errno};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        // Without a process descriptor the child is polled every 10 ms.
        pollfd fds[2] = {{pidFd.Get(), POLLIN, 0}, {cancelFd, POLLIN, 0}};
        int timeout = pidFd.Get() >= 0 ? int(left) : int(std::min<long long>(left, 10));
        if (::poll(fds, 2, timeout) > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            break;
    }
    LeaveRunning(pid);
    return {CommandResult::Status::StillRunning, 0, 0};
}

class CSystemCommandRunner : public CCommandRunner {
public:
    CommandResult Run(const CommandRequest& request) override
    {
        CollectLeftChildren();
        if (request.argv.empty() || request.argv[0].empty())
            return {CommandResult::Status::NotStarted, 0, EINVAL};
        PreparedCommand command;
        command.path = FindProgram(request.argv[0]);
        if (command.path.empty())
            return {CommandResult::Status::NotStarted, 0, ENOENT};
        for (const std::string& arg : request.argv)
            command.argv.push_back(const_cast<char*>(arg.c_str()));
        command.argv.push_back(nullptr);
        if (request.identity && NeedsIdentitySwitch(*request.identity))
            command.identity = &*request.identity;
        return Start(command, request);
    }

private:
    static CommandResult Start(const PreparedCommand& command, const CommandRequest& request)
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return {CommandResult::Status::NotStarted, 0, errno};
        Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);
        Fd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        pid_t pid = ::fork();
        if (pid < 0)
            return {CommandResult::Status::NotStarted, 0, errno};
        if (pid == 0)
            ExecChild(command, writeEnd.Get(), devNull.Get());
        writeEnd.Close();
        // The pipe closes at exec; an errno arrives only when the start failed.
        int childError = 0;
        ssize_t n;
        do
            n = ::read(readEnd.Get(), &childError, sizeof childError);
        while (n < 0 && errno == EINTR);
        if (n == ssize_t(sizeof childError)) {
            ::waitpid(pid, nullptr, 0);
            return {CommandResult::Status::NotStarted, 0, childError};
        }
        if (request.waitMs <= 0) {
            LeaveRunning(pid);
            return {CommandResult::Status::StillRunning, 0, 0};
        }
        return WaitForChild(pid, request.waitMs, request.cancelFd);
    }
};

}  // namespace

std::unique_ptr<CCommandRunner> CreateCommandRunner()
{
    return std::make_unique<CSystemCommandRunner>();
}
