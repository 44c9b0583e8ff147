/*
 * Checks an account's password, then runs each command in turn under that account's uid, gid and
 * groups, stopping at the first nonzero code. GroupsOf gathers the groups, and ExitCodeOf folds
 * each runner result into a single int.
 */
#include "RunAsUser.h"

#include "CCommandRunner.h"
#include "CLoginChecker.h"
#include "basalt.h"

#include <grp.h>

#include <cerrno>
#include <csignal>

namespace {

std::vector<gid_t> GroupsOf(const std::string& user, gid_t gid)
{
    std::vector<gid_t> groups(32);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int count = int(groups.size());
        if (::getgrouplist(user.c_str(), gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        // When the list is too small, getgrouplist fails and sets count to the size it needs. The
        // buffer grows to that size, or doubles if count did not grow: for example, 32 slots and a
        // count of 40 give 40. After four failures only the primary gid is used.
        groups.resize(size_t(count) > groups.size() ? size_t(count) : groups.size() * 2);
    }
    return {gid};
}

int ExitCodeOf(const CommandResult& result)
{
    switch (result.status) {
    case CommandResult::Status::Exited:
        return result.exitCode;
    case CommandResult::Status::Signalled:
        return 128 + result.exitCode;
    case CommandResult::Status::StillRunning:
        return RUN_STILL_ACTIVE;
    case CommandResult::Status::Killed:
        return 128 + SIGKILL;
    case CommandResult::Status::NotStarted:
        break;
    }
    // A command that never started reports its errno, or -1 when the error is 0, so a failure can
    // never read as success.
    TRACE("CreateProcessWithLogonW %d\n", result.error);
    return result.error ? result.error : -1;
}

}  // namespace

int RunAsUser(CLoginChecker& checker, CCommandRunner& runner, const std::string& user,
              const std::string& password, const CommandList& commands, int cancelFd)
{
    LoginAccount account;
    if (!checker.Check(user, password, account)) {
        TRACE("CreateProcessWithLogonW %d\n", EACCES);
        return EACCES;
    }
    CommandRequest request;
    // An empty account name falls back to the name that was asked for.
    request.identity = CommandIdentity{account.uid, account.gid, GroupsOf(account.user.empty() ? user : account.user,
                                                                          account.gid)};
    request.waitMs = RUN_WAIT_MS;
    request.cancelFd = cancelFd;
    for (const CommandArgs& command : commands) {
        request.argv = command;
        int code = ExitCodeOf(runner.Run(request));
        if (code != 0)
            return code;
    }
    return 0;
}
