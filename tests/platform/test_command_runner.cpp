// The command runner starts real programs with argument vectors: exit codes, programs that
// cannot start, the time limit, cancelling the wait, arguments that a shell would split, and
// taking another account's ids.
#include "CCommandRunner.h"
#include "CFakeCommandRunner.h"
#include "CStopEvent.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

using Status = CommandResult::Status;

// Builds a request from the argument vector, the wait in milliseconds and the cancel descriptor,
// leaving every other field at its default, and runs it through a fresh runner from
// CreateCommandRunner; the tests that never cancel pass the default -1.
CommandResult RunProgram(std::vector<std::string> argv, int waitMs = 5000, int cancelFd = -1)
{
    CommandRequest request;
    request.argv = std::move(argv);
    request.waitMs = waitMs;
    request.cancelFd = cancelFd;
    return CreateCommandRunner()->Run(request);
}

// Names a path in the system temp folder from the process id and a counter shared by all
// instances, so two files in one test get different names; the file is not created here but by the
// program under test, and the destructor removes it.
class TempFile {
public:
    TempFile() : m_path(std::filesystem::temp_directory_path() / ("runner_" + std::to_string(getpid()) + "_" +
                                                                 std::to_string(s_next++))) {}
    ~TempFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }
    // Returns the whole content, or an empty string while the file does not exist yet, which the
    // polling loops below rely on.
    std::string read() const
    {
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static inline int s_next = 0;
    std::filesystem::path m_path;
};

}  // namespace

// For the signalled case exitCode holds the signal number, 15 for SIGTERM; the shell kills itself
// through $$, its own process id.
TEST(CommandRunner, ReportsTheExitCodeOrTheSignal)
{
    const struct {
        std::vector<std::string> argv;
        Status status;
        int code;
    } cases[] = {
        {{"true"}, Status::Exited, 0},
        {{"false"}, Status::Exited, 1},
        {{"sh", "-c", "exit 7"}, Status::Exited, 7},
        {{"/bin/sh", "-c", "kill -TERM $$"}, Status::Signalled, 15},
    };
    for (const auto& c : cases) {
        CommandResult result = RunProgram(c.argv);
        EXPECT_EQ(result.status, c.status) << c.argv.back();
        EXPECT_EQ(result.exitCode, c.code) << c.argv.back();
    }
    EXPECT_TRUE(RunProgram({"true"}).Succeeded());
    EXPECT_FALSE(RunProgram({"false"}).Succeeded());
}

// Each case must come back NotStarted with the error that explains it: an empty vector or an empty
// program name gives EINVAL, a missing name ENOENT, and an existing file without execute
// permission EACCES.
TEST(CommandRunner, ProgramsThatCannotStartSayWhy)
{
    const struct {
        std::vector<std::string> argv;
        int error;
    } cases[] = {
        {{}, EINVAL},
        {{""}, EINVAL},
        {{"no-such-program-kelonet"}, ENOENT},
        {{"/no/such/folder/program"}, ENOENT},
        {{"/etc/passwd"}, EACCES},  // not executable
    };
    for (const auto& c : cases) {
        CommandResult result = RunProgram(c.argv);
        EXPECT_EQ(result.status, Status::NotStarted);
        EXPECT_EQ(result.error, c.error) << (c.argv.empty() ? "(empty)" : c.argv[0]);
    }
}

// The script prints each argument in brackets, one per line, into the file named by $0. The
// expected text shows "*" not globbed, "$(id)" not run, spaces and semicolons not splitting, and
// the empty argument kept as "[]".
TEST(CommandRunner, ArgumentsReachTheProgramUnsplitAndUnexpanded)
{
    TempFile out;
    const std::vector<std::string> arguments = {"a b", "c;d", "$(id)", "'q'", "*", "", "--x=1 2"};
    std::vector<std::string> argv = {"sh", "-c", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0\"",
                                     out.path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(RunProgram(argv).Succeeded());
    EXPECT_EQ(out.read(), "[a b]\n[c;d]\n[$(id)]\n['q']\n[*]\n[]\n[--x=1 2]\n");
}

// The programs below outlive the test runner's time-out unless they are killed: a wait that
// lasted until their end would show as a test that never ends.
const std::string kOutlivesTheTest = "3600";

// The shell writes its pid and then execs sleep, so the written pid is the sleep's own. The 100 ms
// wait ends with StillRunning, and the loop waits for that pid so the sleep can be killed before
// the test ends.
TEST(CommandRunner, ProgramStillRunningAfterTheWaitIsReportedSo)
{
    TempFile pidFile;
    const std::vector<std::string> argv = {"sh", "-c", "echo $$ > \"$0\"; exec sleep " + kOutlivesTheTest,
                                           pidFile.path()};
    EXPECT_EQ(RunProgram(argv, 100).status, Status::StillRunning);
    EXPECT_EQ(RunProgram({"sleep", "2"}, 0).status, Status::StillRunning) << "no wait: started only";
    while (pidFile.read().find('\n') == std::string::npos)
        std::this_thread::yield();
    ::kill(std::stoi(pidFile.read()), SIGKILL);
}

// The event is set before the run, so the 10 s wait ends at its first look at the cancel
// descriptor.
TEST(CommandRunner, WaitEndsAtOnceWhenCancelled)
{
    CStopEvent cancel;
    cancel.Set();
    // Not cancelled, the wait would end with the program: Exited.
    EXPECT_EQ(RunProgram({"sleep", "2"}, 10000, cancel.Fd()).status, Status::StillRunning);
}

// cat copies standard input into the file and would block if input stayed open; the descriptor has
// no close-on-exec, so an empty file proves both that input was empty and that the descriptor did
// not reach the child.
TEST(CommandRunner, StandardInputIsEmptyAndDescriptorsStayHome)
{
    TempFile out;
    int leaked = eventfd(0, 0);  // without close-on-exec on purpose
    ASSERT_GE(leaked, 0);
    std::string script = "cat > \"$0\"; if [ -e /proc/self/fd/" + std::to_string(leaked) +
                         " ]; then echo leaked >> \"$0\"; fi";
    ASSERT_TRUE(RunProgram({"sh", "-c", script, out.path()}).Succeeded());
    EXPECT_EQ(out.read(), "");
    close(leaked);
}

// Any mismatch in the user id, the group id or the group list makes the script exit non-zero, so
// Succeeded fails.
TEST(CommandRunner, ChildTakesTheAccountsIds)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "taking another account's ids needs root";
    CommandRequest request;
    request.argv = {"sh", "-c", "[ \"$(id -u)\" = 65534 ] && [ \"$(id -g)\" = 65533 ] && [ \"$(id -G)\" = \"65533 4242\" ]"};
    request.identity = CommandIdentity{65534, 65533, {65533, 4242}};
    request.waitMs = 5000;
    EXPECT_TRUE(CreateCommandRunner()->Run(request).Succeeded());
}

// Without root, asking for another user id must refuse the start with EPERM, so "true" never runs.
TEST(CommandRunner, ChildThatCannotTakeTheIdsDoesNotRunTheProgram)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may take any ids";
    CommandRequest request;
    request.argv = {"true"};
    request.identity = CommandIdentity{geteuid() + 1, getegid(), {}};
    request.waitMs = 5000;
    CommandResult result = CreateCommandRunner()->Run(request);
    EXPECT_EQ(result.status, Status::NotStarted);
    EXPECT_EQ(result.error, EPERM);
}

// Pushed results are answered first, in push order, then the default for each later run; Requests
// keeps each identity beside the argv that Commands returns.
TEST(FakeCommandRunner, RecordsEveryRequestAndAnswersInOrder)
{
    CFakeCommandRunner fake;
    fake.PushResult(CommandResult::Exit(3));
    fake.SetDefaultResult(CommandResult::Of(Status::StillRunning));
    CommandRequest first;
    first.argv = {"ip", "address", "add", "10.0.0.1/8"};
    first.identity = CommandIdentity{1000, 1000, {1000, 27}};
    CommandRequest second;
    second.argv = {"systemctl", "reboot"};
    EXPECT_EQ(fake.Run(first).exitCode, 3);
    EXPECT_EQ(fake.Run(second).status, Status::StillRunning);
    EXPECT_EQ(fake.Commands(), (std::vector<std::vector<std::string>>{first.argv, second.argv}));
    ASSERT_TRUE(fake.Requests()[0].identity);
    EXPECT_EQ(fake.Requests()[0].identity->groups, (std::vector<gid_t>{1000, 27}));
    fake.Clear();
    EXPECT_EQ(fake.Count(), 0u);
}

namespace {

// Same as RunProgram but with collectOutput set; the tests below show the output holding both
// streams and a program past its limit ending Killed.
CommandResult Collect(std::vector<std::string> argv, int waitMs = 5000, int cancelFd = -1)
{
    CommandRequest request;
    request.argv = std::move(argv);
    request.waitMs = waitMs;
    request.cancelFd = cancelFd;
    request.collectOutput = true;
    return CreateCommandRunner()->Run(request);
}

// A process that is gone or only waits to be reaped by someone else.
bool IsEnded(pid_t pid)
{
    // The command name in parentheses may hold spaces or ')', so the state letter is read two
    // places after the last ')': in "1234 (sleep) Z" that ')' sits at 11 and the letter at 13. An
    // unreadable file means the process is gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t paren = text.rfind(')');
    return !stat || paren == std::string::npos || text.substr(paren + 2, 1) == "Z";
}

// Waits until the process has ended: a kill takes effect when the process next runs.
void WaitUntilEnded(pid_t pid)
{
    // There is no limit, so a child that survives makes the test hang until the test runner's
    // time-out.
    while (!IsEnded(pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

// cat ends at once on empty input. The 300000 zero bytes exceed a pipe's buffer, and the expected
// size is 4 bytes of "out\n" plus 4 of "err\n" plus 300000.
TEST(CommandRunner, CollectsOutputAndErrorsOfAProgramReadingNothing)
{
    // More than a pipe holds, so the runner must read while the program writes.
    CommandResult result = Collect({"sh", "-c", "cat; echo out; echo err >&2; head -c 300000 /dev/zero; exit 3"});
    EXPECT_EQ(result.status, Status::Exited);
    EXPECT_EQ(result.exitCode, 3);
    ASSERT_EQ(result.output.size(), 8u + 300000u);
    EXPECT_NE(result.output.find("out\n"), std::string::npos);
    EXPECT_NE(result.output.find("err\n"), std::string::npos);
}

TEST(CommandRunner, CollectingProgramIsKilledWithItsChildrenAtTheLimitOrOnCancel)
{
    TempFile pidFile;
    EXPECT_EQ(Collect({"sleep", kOutlivesTheTest}, 300).status, Status::Killed);

    // Cancelled once the program has written and started its own child.
    const std::string script = "echo started; sleep " + kOutlivesTheTest + " & echo $! > \"$0\"; wait";
    CStopEvent cancel;
    // The 600000 ms limit leaves the cancel as the only thing that ends this run.
    auto collecting = std::async(std::launch::async, [&] {
        return Collect({"sh", "-c", script, pidFile.path()}, 600000, cancel.Fd());
    });
    while (pidFile.read().find('\n') == std::string::npos)
        std::this_thread::yield();
    cancel.Set();
    const CommandResult cancelled = collecting.get();
    EXPECT_EQ(cancelled.status, Status::Killed);
    EXPECT_EQ(cancelled.output, "started\n") << "what came before the kill is kept";
    WaitUntilEnded(std::stoi(pidFile.read()));  // the program's own child goes too
}
