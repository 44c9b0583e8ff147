#pragma once
// Runs a helper program for a test and gives its standard output. The program is started with
// posix_spawn, whose child only duplicates descriptors and executes: nothing of this process runs
// in it. (QProcess starts its child in a way whose child side ThreadSanitizer mistakes for this
// process's own calls, and the sanitizer then stops seeing the calling thread's locks.)

#include "UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct ProgramRun {
    bool exited = false;  // the program ran and ended by itself
    int exitCode = -1;
    std::string output;  // its standard output; standard error stays the test's
};

// Runs argv (argv[0] a path or a name on the search path) with `input` on its standard input
// and waits for its end.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input = {})
{
    ProgramRun run;
    FILE* inputFile = std::tmpfile();
    if (!inputFile)
        return run;
    const bool written = std::fwrite(input.data(), 1, input.size(), inputFile) == input.size() &&
                         std::fflush(inputFile) == 0 && std::fseek(inputFile, 0, SEEK_SET) == 0;
    int pipeFds[2];
    if (!written || pipe(pipeFds) != 0) {
        std::fclose(inputFile);
        return run;
    }
    UniqueFd readEnd(pipeFds[0]);
    UniqueFd writeEnd(pipeFds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(inputFile), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, readEnd.Get());
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::fclose(inputFile);
    writeEnd.Reset();
    if (started != 0)
        return run;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(readEnd.Get(), buffer, sizeof buffer);
        if (count > 0)
            run.output.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended == pid && WIFEXITED(status)) {
        run.exited = true;
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}
