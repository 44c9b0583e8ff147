#include "CCommandRunner.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// A pipe's two ends, each closed by its owner; false when none could be made (errno tells why).
bool OpenPipe(UniqueFd& readEnd, UniqueFd& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return true;
}

// Everything the child needs, prepared before the fork: after it only async-signal-safe calls.
struct PreparedCommand {
    std::string path;
    std::vector<char*> argv;
    const CommandIdentity* identity = nullptr;
    int output = -1;  // write ends that take standard output and error; -1: left as they are
    int errors = -1;
};

// Collected output beyond this is read and dropped, so a runaway program cannot fill the memory.
constexpr size_t kMaxOutput = 16u << 20;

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
    if (command.output >= 0) {
        // A group of its own, so that a kill reaches the programs a script started too.
        ::setpgid(0, 0);
        ::dup2(command.output, STDOUT_FILENO);
        ::dup2(command.errors, STDERR_FILENO);
    }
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
    return CommandResult::Of(CommandResult::Status::Signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0, 0);
}

// Waits for the child up to waitMs or until cancelFd is readable.
CommandResult WaitForChild(pid_t pid, int waitMs, int cancelFd)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    UniqueFd pidFd(int(::syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return ResultOf(status);
        if (r < 0 && errno != EINTR)
            return CommandResult::Of(CommandResult::Status::NotStarted, 0, errno);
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
    return CommandResult::Of(CommandResult::Status::StillRunning, 0, 0);
}

// Appends what waits in the pipe; false once the pipe is closed or broken.
bool ReadAvailable(int fd, std::string& output)
{
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const size_t room = kMaxOutput - std::min(kMaxOutput, output.size());
            output.append(buffer, std::min(size_t(n), room));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

// Appends what is left in the pipes that are still open.
void ReadRest(const int (&pipes)[2], std::string& output)
{
    for (int fd : pipes)
        if (fd >= 0)
            ReadAvailable(fd, output);
}

// Waits for a collecting child: gathers both pipes until it has ended, kills its group at the
// end of the wait or on cancel. Never leaves it running.
CommandResult CollectFromChild(pid_t pid, int stdoutFd, int stderrFd, int waitMs, int cancelFd)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    UniqueFd pidFd(int(::syscall(SYS_pidfd_open, pid, 0)));
    CommandResult result;
    int pipes[2] = {stdoutFd, stderrFd};
    for (;;) {
        for (int& fd : pipes)
            if (fd >= 0 && !ReadAvailable(fd, result.output))
                fd = -1;
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ReadRest(pipes, result.output);
            CommandResult ended = ResultOf(status);
            ended.output = std::move(result.output);
            return ended;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd fds[4] = {{pidFd.Get(), POLLIN, 0}, {cancelFd, POLLIN, 0}, {pipes[0], POLLIN, 0}, {pipes[1], POLLIN, 0}};
        int timeout = pidFd.Get() >= 0 ? int(left) : int(std::min<long long>(left, 10));
        if (::poll(fds, 4, timeout) > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            break;
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // What the program wrote before the kill may not have been read yet: a cancel or the end of
    // the wait can come while its output waits in the pipes.
    ReadRest(pipes, result.output);
    result.status = CommandResult::Status::Killed;
    return result;
}

class CSystemCommandRunner : public CCommandRunner {
public:
    CommandResult Run(const CommandRequest& request) override
    {
        CollectLeftChildren();
        if (request.argv.empty() || request.argv[0].empty())
            return CommandResult::Of(CommandResult::Status::NotStarted, 0, EINVAL);
        PreparedCommand command;
        command.path = FindProgram(request.argv[0]);
        if (command.path.empty())
            return CommandResult::Of(CommandResult::Status::NotStarted, 0, ENOENT);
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
        UniqueFd readEnd, writeEnd;
        if (!OpenPipe(readEnd, writeEnd))
            return CommandResult::Of(CommandResult::Status::NotStarted, 0, errno);
        UniqueFd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        UniqueFd outRead, outWrite, errRead, errWrite;
        if (request.collectOutput && (!OpenPipe(outRead, outWrite) || !OpenPipe(errRead, errWrite)))
            return CommandResult::Of(CommandResult::Status::NotStarted, 0, errno);
        PreparedCommand prepared = command;
        prepared.output = outWrite.Get();
        prepared.errors = errWrite.Get();
        pid_t pid = ::fork();
        if (pid < 0)
            return CommandResult::Of(CommandResult::Status::NotStarted, 0, errno);
        if (pid == 0)
            ExecChild(prepared, writeEnd.Get(), devNull.Get());
        writeEnd.Close();
        outWrite.Close();
        errWrite.Close();
        // The pipe closes at exec; an errno arrives only when the start failed.
        int childError = 0;
        ssize_t n;
        do
            n = ::read(readEnd.Get(), &childError, sizeof childError);
        while (n < 0 && errno == EINTR);
        if (n == ssize_t(sizeof childError)) {
            ::waitpid(pid, nullptr, 0);
            return CommandResult::Of(CommandResult::Status::NotStarted, 0, childError);
        }
        if (request.collectOutput) {
            for (int fd : {outRead.Get(), errRead.Get()})
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            return CollectFromChild(pid, outRead.Get(), errRead.Get(), request.waitMs, request.cancelFd);
        }
        if (request.waitMs <= 0) {
            LeaveRunning(pid);
            return CommandResult::Of(CommandResult::Status::StillRunning, 0, 0);
        }
        return WaitForChild(pid, request.waitMs, request.cancelFd);
    }
};

}  // namespace

std::vector<std::string> SplitCommandWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::unique_ptr<CCommandRunner> CreateCommandRunner()
{
    return std::make_unique<CSystemCommandRunner>();
}
