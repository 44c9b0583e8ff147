/*
 * Answers the console's account questions from the document's user table. Check verifies a
 * password and returns the user with the entry's credential stamp. Current accepts a held grant
 * only while that stamp is unchanged. Find looks a user up without a password.
 */
#include "CConsoleAccounts.h"

#include "CPNDoc.h"
#include "CUserTable.h"

namespace {

ConsoleUser UserOf(const std::string& name, const USERENTRY& entry)
{
    // An entry is the administrator when its notAdministrator field is 0.
    return ConsoleUser{name, uint32_t(entry.layers), entry.notAdministrator == 0};
}

}  // namespace

std::optional<ConsoleGrant> CConsoleAccounts::Check(const std::string& name, const std::string& password) const
{
    const USERENTRY* entry = m_users.Find(name);
    // An unknown name costs a comparison too, so the answer's time does not tell names.
    static const USERENTRY nobody;
    const bool same = CUserTable::SamePassword((entry ? *entry : nobody).password, password);
    if (!entry || !same)
        return std::nullopt;
    return ConsoleGrant{UserOf(name, *entry), entry->credentialStamp};
}

std::optional<ConsoleUser> CConsoleAccounts::Current(const std::string& name, uint64_t stamp) const
{
    const USERENTRY* entry = m_users.Find(name);
    // Any change of the entry's stamp since the grant was issued turns the grant down.
    if (!entry || entry->credentialStamp != stamp)
        return std::nullopt;
    return UserOf(name, *entry);
}

std::optional<ConsoleGrant> CConsoleAccounts::Find(const std::string& name) const
{
    const USERENTRY* entry = m_users.Find(name);
    if (!entry)
        return std::nullopt;
    return ConsoleGrant{UserOf(name, *entry), entry->credentialStamp};
}

std::shared_ptr<const ConsoleAccounts> ConsoleAccountsOf(CDocumentHost* root)
{
    auto* doc = dynamic_cast<CPNDoc*>(root);
    // A root that is not a project document gets no accounts (null).
    return doc ? std::make_shared<CConsoleAccounts>(doc->GetUserTable()) : nullptr;
}

std::string OpenConsoleWarning(const CUserTable& users, bool consoleLogin)
{
    if (!consoleLogin)
        return {};
    std::string names;
    // Collects every administrator without a password, joined by commas.
    for (const auto& [name, entry] : users.Users())
        if (entry->notAdministrator == 0 && entry->password.empty())
            names += (names.empty() ? "" : ", ") + name;
    if (names.empty())
        return {};
    return "warning: the console asks for a login (ConsoleLogin=1), but the project's administrator " + names
           + " has no password: anyone who reaches the console can log in as him";
}
