#pragma once
// Runs system programs under the account a remote command names: the password is checked
// through the login checker, then each program starts in a child that takes the account's ids
// and groups. The password goes to the checker only: never to a command line, the
// environment or a trace.

#include "UdpServerCommands.h"

#include <string>

class CCommandRunner;
class CLoginChecker;

// What a program still running when the wait ends gives (the system's still-active code).
constexpr int RUN_STILL_ACTIVE = 259;
// How long each program is waited for.
constexpr int RUN_WAIT_MS = 10000;

// Runs the commands in order; the first that does not end with 0 ends the run. Returns 0 when
// all ended with 0, else that command's exit code, RUN_STILL_ACTIVE, 128 + the signal that
// ended it, or the errno that kept the account or the program from starting. The waits end
// early when cancelFd becomes readable.
int RunAsUser(CLoginChecker& checker, CCommandRunner& runner, const std::string& user,
              const std::string& password, const CommandList& commands, int cancelFd = -1);
