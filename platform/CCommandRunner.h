#pragma once
// Starts programs with an argument vector, never through a shell. The one launcher of the
// program: services, keywords and controls that run outside programs go through it, and tests
// replace it with CFakeCommandRunner.

#include "basalt_export.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The account a child takes before it starts the program.
struct CommandIdentity {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // supplementary groups
};

struct CommandRequest {
    // argv[0] names the program: a path, or a name searched in PATH and the system folders.
    std::vector<std::string> argv;
    std::optional<CommandIdentity> identity;  // none: the program runs as this process does
    int waitMs = 0;                            // how long to wait for the end; 0: start only
    int cancelFd = -1;  // the wait ends early when this descriptor becomes readable
    // Standard output and error are gathered into the result's output (in the order they
    // arrive), and a program still running when the wait ends or is cancelled is killed.
    bool collectOutput = false;
};

// How long a program whose output is collected may run before it is killed.
constexpr int kCommandTimeLimitMs = 60000;

struct CommandResult {
    // Killed: the runner ended a collecting program at the end of its wait or on cancel.
    enum class Status { NotStarted, Exited, Signalled, StillRunning, Killed };
    Status status = Status::NotStarted;
    int exitCode = 0;  // Exited: the exit code; Signalled: the signal number
    int error = 0;     // NotStarted: the errno that stopped the start
    std::string output;  // collectOutput: what the program wrote

    bool Succeeded() const { return status == Status::Exited && exitCode == 0; }
    static CommandResult Exit(int code, std::string output = {})
    {
        return {Status::Exited, code, 0, std::move(output)};
    }
    static CommandResult Of(Status status, int code = 0, int error = 0) { return {status, code, error, {}}; }
};

class BASALT_EXPORT CCommandRunner {
public:
    virtual ~CCommandRunner() = default;
    // Starts the program and waits up to waitMs for it. A program still running when the wait
    // ends keeps running; the runner collects its exit later.
    virtual CommandResult Run(const CommandRequest& request) = 0;
};

// A command line as an argument vector: words split at white space, double quotes group words
// (the quotes are dropped), nothing is expanded.
BASALT_EXPORT std::vector<std::string> SplitCommandWords(const std::string& text);

// The system's runner (fork and exec).
BASALT_EXPORT std::unique_ptr<CCommandRunner> CreateCommandRunner();
