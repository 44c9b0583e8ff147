#pragma once
// The system's accounts at FTP: the program's own exceptions first, then the system's check
// (PAM). Never user id 0; never an account listed in the FTP deny file when it exists; with a list
// of allowed accounts, only those; else only accounts whose shell the shells file lists. The
// exceptions need no PAM configuration installed and hold whatever PAM's stack says.

#include "CLoginChecker.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the exceptions look at of an account.
struct SystemAccount {
    uid_t uid = 0;
    std::string shell;
};

struct FtpAccountRules {
    std::vector<std::string> users;  // the accounts that alone may log in; empty: any with a login shell
    std::string denyFile = "/etc/ftpusers";
    std::string shellsFile = "/etc/shells";
    // The account of a name; none when there is no such account. Null: the system's user database.
    std::function<std::optional<SystemAccount>(const std::string&)> lookUp;
};

class CFtpSystemLoginChecker : public CLoginChecker {
public:
    CFtpSystemLoginChecker(std::shared_ptr<CLoginChecker> system, FtpAccountRules rules);

    bool Check(const std::string& user, const std::string& password, LoginAccount& account) override;
    // Whether the rules let the account try at all (before its password is looked at).
    bool MayTry(const std::string& user) const;

private:
    std::shared_ptr<CLoginChecker> m_system;
    FtpAccountRules m_rules;
};

// The account of a name in the system's user database.
std::optional<SystemAccount> LookUpSystemAccount(const std::string& user);
