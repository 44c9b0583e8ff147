#include "FtpSystemLoginChecker.h"

#include "PlainFile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

// The lines of a list file, without the blanks around them, comments and empty lines. Missing:
// an empty list. None when the file is there but can't be read.
std::optional<std::vector<std::string>> ListedLines(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenPlainFileStream(path.c_str(), "r"), fclose);
    if (!file)
        return errno == ENOENT ? std::optional<std::vector<std::string>>(std::in_place) : std::nullopt;
    std::vector<std::string> lines;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, file.get())) {
        std::string line(buffer);
        line.erase(std::find(line.begin(), line.end(), '#'), line.end());
        const size_t first = line.find_first_not_of(" \t\r\n");
        if (first != std::string::npos)
            lines.push_back(line.substr(first, line.find_last_not_of(" \t\r\n") + 1 - first));
    }
    return lines;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::optional<SystemAccount> LookUpSystemAccount(const std::string& user)
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return SystemAccount{found->pw_uid, found->pw_shell ? found->pw_shell : ""};
}

CFtpSystemLoginChecker::CFtpSystemLoginChecker(std::shared_ptr<CLoginChecker> system, FtpAccountRules rules)
    : m_system(std::move(system)), m_rules(std::move(rules))
{
    if (!m_rules.lookUp)
        m_rules.lookUp = LookUpSystemAccount;
}

bool CFtpSystemLoginChecker::MayTry(const std::string& user) const
{
    const std::optional<SystemAccount> found = m_rules.lookUp(user);
    if (!found || found->uid == 0)
        return false;
    // A deny file that is there but can't be read keeps everyone out.
    const auto denied = ListedLines(m_rules.denyFile);
    if (!denied || Contains(*denied, user))
        return false;
    if (!m_rules.users.empty())
        return Contains(m_rules.users, user);
    const auto shells = ListedLines(m_rules.shellsFile);
    return shells && Contains(*shells, found->shell);
}

bool CFtpSystemLoginChecker::Check(const std::string& user, const std::string& password, LoginAccount& account)
{
    // The account PAM settles on is judged again: a module may map the name to another.
    return MayTry(user) && m_system && m_system->Check(user, password, account) && account.uid != 0
           && (account.user == user || MayTry(account.user));
}
