#pragma once
// FTP's logins as the open project's administrator, with the project's password: the project's
// users live on the user-interface thread, so a session's check is sent there and waited for.
// Create and destroy on the user-interface thread; the accounts must outlive the checker.

#include "CLoginChecker.h"
#include "ObjectWindow.h"

#include <QWidget>

#include <memory>

class ConsoleAccounts;

class CProjectLoginChecker : public QWidget, public CObjectWindow, public CLoginChecker {
public:
    static constexpr UINT WM_CHECK_LOGIN = WM_APP + 0x210;  // lParam: the request

    explicit CProjectLoginChecker(std::shared_ptr<const ConsoleAccounts> accounts);

    // From any thread: true when the user is the project's administrator and the password is his.
    bool Check(const std::string& user, const std::string& password, LoginAccount& account) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::shared_ptr<const ConsoleAccounts> m_accounts;
};
