#pragma once
// The project's users as the console's login sees them: the names and passwords of the login
// dialog, the administrator being the entry the user table marks so. Reads the document's user
// table on the user-interface thread, where the console runs its lines.

#include "ConsoleAccounts.h"

#include <memory>
#include <string>

class CDocumentHost;
class CUserTable;

class CConsoleAccounts : public ConsoleAccounts {
public:
    // The table must outlive the console.
    explicit CConsoleAccounts(const CUserTable& users) : m_users(users) {}

    std::optional<ConsoleGrant> Check(const std::string& name, const std::string& password) const override;
    std::optional<ConsoleUser> Current(const std::string& name, uint64_t stamp) const override;
    std::optional<ConsoleGrant> Find(const std::string& name) const override;

private:
    const CUserTable& m_users;
};

// The accounts of the project document that is the root; none for another root.
std::shared_ptr<const ConsoleAccounts> ConsoleAccountsOf(CDocumentHost* root);

// The warning a project open gives when the console asks for a login and an administrator of
// the project has no password; empty when there is nothing to warn of.
std::string OpenConsoleWarning(const CUserTable& users, bool consoleLogin);
