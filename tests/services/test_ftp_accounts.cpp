// Whose accounts log in at FTP: the program's own rules before the system's check (never user id
// 0, never one the deny file lists, only login shells unless the allowed list names the account,
// which never lifts the first two), and the two settings keys as they are written.
#include "FakeLoginChecker.h"
#include "FtpLoginSettings.h"
#include "FtpSystemLoginChecker.h"
#include "FtpTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

struct RulesCase {
    const char* name;
    const char* user;
    std::vector<std::string> users;  // FtpUsers
    bool denyFile;                   // /etc/ftpusers there (listing "banned")
    bool passes;
};

// Every case gives each account the password "pw", so a refusal can only come from the rules;
// refused cases also expect zero system checks, showing the rules ran before the system was asked.
TEST(FtpAccounts, TheProgramsRulesComeBeforeTheSystemsCheck)
{
    // The user id and shell that lookUp reports. "toor" has id 0 to show that the rule goes by id,
    // not by name. "ghost" is left out here but added to the fake system, so its refusal comes
    // from the failed lookup and not from a password.
    const std::map<std::string, SystemAccount> accounts = {
        {"root", {0, "/bin/bash"}},         {"toor", {0, "/bin/sh"}},
        {"kelo", {1000, "/bin/bash"}},      {"service", {1001, "/usr/sbin/nologin"}},
        {"banned", {1002, "/bin/bash"}},    {"other", {1003, "/bin/sh"}},
    };
    ftptest::TempFolder folder;
    // The padded "/bin/bash" line must be read trimmed, since "kelo" on /bin/bash passes;
    // "/usr/sbin/nologin" is absent, so "service" has no login shell.
    std::ofstream(folder.path() + "/shells") << "# login shells\n/bin/sh\n  /bin/bash  \n";
    // "banned # said so" is refused, so text after the name on a line must be dropped.
    std::ofstream(folder.path() + "/ftpusers") << "# no FTP for these\nroot\nbanned # said so\n";
    // FtpUsers lifts only the shell rule: "service" passes when named, while "toor" and "banned"
    // stay refused. A non-empty list refuses every account it does not name.
    const RulesCase cases[] = {
        {"a login shell", "kelo", {}, true, true},
        {"user id 0", "root", {}, true, false},
        {"user id 0 under another name", "toor", {}, true, false},
        {"user id 0, named in FtpUsers", "toor", {"toor"}, true, false},
        {"listed in the deny file", "banned", {}, true, false},
        {"listed in the deny file, named in FtpUsers", "banned", {"banned"}, true, false},
        {"the deny file missing", "banned", {}, false, true},
        {"no login shell", "service", {}, true, false},
        {"no login shell, named in FtpUsers", "service", {"service"}, true, true},
        {"not named in FtpUsers", "kelo", {"service", "other"}, true, false},
        {"no such account", "ghost", {}, true, false},
    };
    for (const RulesCase& c : cases) {
        // A fresh fake for each case, so checks() counts only this case's calls.
        auto system = std::make_shared<FakeLoginChecker>();
        for (const auto& [name, account] : accounts)
            system->add(name, "pw");
        system->add("ghost", "pw");
        FtpAccountRules rules;
        rules.users = c.users;
        // "/missing" does not exist. With no deny file, "banned" passes, so a missing file is read
        // as an empty list.
        rules.denyFile = folder.path() + (c.denyFile ? "/ftpusers" : "/missing");
        rules.shellsFile = folder.path() + "/shells";
        // Captures accounts by reference; the map outlives each checker. Any name not in the map,
        // such as "ghost", gets nullopt.
        rules.lookUp = [&](const std::string& name) -> std::optional<SystemAccount> {
            auto it = accounts.find(name);
            return it == accounts.end() ? std::nullopt : std::optional<SystemAccount>(it->second);
        };
        CFtpSystemLoginChecker checker(system, rules);
        LoginAccount account;
        EXPECT_EQ(checker.Check(c.user, "pw", account), c.passes) << c.name;
        // Only refusals are checked for zero system calls; a passing case must reach the system to
        // succeed.
        if (!c.passes) {
            EXPECT_EQ(system->checks(), 0) << c.name << ": refused by the rules, the system is not asked";
        }
    }
}

// A shells file or a deny file that can't be read keeps everyone out.
TEST(FtpAccounts, ListsThatCantBeReadKeepEveryoneOut)
{
    ftptest::TempFolder folder;
    // Directories sit where the files are expected: the paths exist but can't be read as files,
    // unlike "/missing".
    std::filesystem::create_directory(folder.path() + "/shells");
    std::filesystem::create_directory(folder.path() + "/ftpusers");
    std::ofstream(folder.path() + "/good-shells") << "/bin/sh\n";
    auto system = std::make_shared<FakeLoginChecker>();
    system->add("kelo", "pw");
    // Each row has exactly one unreadable list: first the shells file with no deny file, then the
    // deny file with a good shells file.
    for (const auto& [deny, shells] : {std::pair{"/missing", "/shells"}, std::pair{"/ftpusers", "/good-shells"}}) {
        FtpAccountRules rules;
        rules.denyFile = folder.path() + deny;
        rules.shellsFile = folder.path() + shells;
        // Every name looks up as id 1000 on /bin/sh, which good-shells lists, so only the
        // unreadable list can refuse "kelo".
        rules.lookUp = [](const std::string&) { return std::optional<SystemAccount>({1000, "/bin/sh"}); };
        LoginAccount account;
        EXPECT_FALSE(CFtpSystemLoginChecker(system, rules).Check("kelo", "pw", account)) << deny << " " << shells;
    }
}

// FtpParseLogin returns its refusal text, or an empty string when both keys read.
TEST(FtpAccounts, TheKeysReadAsWritten)
{
    struct Case {
        const char* mode;
        const char* users;
        const char* refusal;  // "" when it reads
        FtpLoginMode read;
        std::vector<std::string> names;
    };
    // An empty mode reads as System, and the mode word is matched without regard to case
    // ("Project"). Users split on commas, blanks and tabs, and empty pieces are dropped.
    const Case cases[] = {
        {"", "", "", FtpLoginMode::System, {}},
        {"system", "kelo", "", FtpLoginMode::System, {"kelo"}},
        {"Project", "", "", FtpLoginMode::Project, {}},
        {"system", " kelo, transfer\tops.1 ,", "", FtpLoginMode::System, {"kelo", "transfer", "ops.1"}},
        {"pam", "", "FtpLogin: 'pam' is neither system nor project", FtpLoginMode::System, {}},
        {"system;", "", "FtpLogin: 'system;' is neither system nor project", FtpLoginMode::System, {}},
        {"", "kelo;root", "FtpUsers: 'kelo;root' names 'kelo;root', which is no account name", FtpLoginMode::System, {}},
        {"", "-x", "FtpUsers: '-x' names '-x', which is no account name", FtpLoginMode::System, {}},
        {"project", "kelo", "FtpUsers: 'kelo' names system accounts, but FtpLogin is project", FtpLoginMode::System, {}},
    };
    for (const Case& c : cases) {
        FtpLogin login;
        EXPECT_EQ(FtpParseLogin(c.mode, c.users, login), c.refusal) << c.mode << "|" << c.users;
        // After a refusal, login is not compared; the read column of those rows is not used.
        if (*c.refusal)
            continue;
        EXPECT_EQ(login.mode, c.read) << c.mode;
        EXPECT_EQ(login.users, c.names) << c.users;
    }
}

}  // namespace
