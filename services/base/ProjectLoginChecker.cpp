/*
 * Check sends its request to this window and waits while WindowProc answers it on the
 * user-interface thread. Only a project user marked administrator whose password checks passes,
 * and the account is then given the user's name alone.
 */
#include "ProjectLoginChecker.h"

#include "ConsoleAccounts.h"
#include "MessageParams.h"

namespace {

struct Request {
    const std::string* user;
    // Points at the caller's strings, which live while Check waits on the sent message.
    const std::string* password;
};

} // namespace

CProjectLoginChecker::CProjectLoginChecker(std::shared_ptr<const ConsoleAccounts> accounts)
    : CObjectWindow(this), m_accounts(std::move(accounts))
{
}

bool CProjectLoginChecker::Check(const std::string& user, const std::string& password, LoginAccount& account)
{
    Request request{&user, &password};
    if (!a_SendPointer(this, WM_CHECK_LOGIN, 0, &request))
        return false;
    account = LoginAccount{};
    account.user = user;
    return true;
}

LRESULT CProjectLoginChecker::WindowProc(UINT message, WPARAM, LPARAM lParam)
{
    // Without accounts, and for any other message, the answer is 0: the login fails.
    if (message != WM_CHECK_LOGIN || !m_accounts)
        return 0;
    const auto* request = a_PointerOf<const Request>(lParam);
    const std::optional<ConsoleGrant> grant = m_accounts->Check(*request->user, *request->password);
    return grant && grant->user.administrator ? 1 : 0;
}
