#pragma once
// The users of a project, walked in the order they were entered, so that the choice among users
// with equal passwords is always the same. Reads and writes the user line
// "password=<name>,<password>,<layers>".

#include "CEntryBudget.h"
#include "USERENTRY.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct UserRecord;

class CUserTable {
public:
    // A user's name, password and credential stamp, taken before a project load so that the
    // new table keeps the stamps of the users it holds unchanged. Wipes the password when it goes.
    struct Credential {
        Credential(std::string name, std::string password, uint64_t stamp);
        Credential(Credential&& other) noexcept = default;
        Credential& operator=(Credential&&) = delete;
        ~Credential();
        std::string name;
        std::string password;
        uint64_t stamp;
    };

    static constexpr const char* ADMINISTRATOR = "Administrator";
    // The bytes of users the table keeps, each counted with its records, its name and the longest
    // password: some thousands of users. A look-up by name walks every user, so the bound also
    // keeps a file of user lines from holding the program for hours.
    static constexpr size_t BOUND = size_t(1) << 20;

    // The value of a user line: updates a known user (password and layers only) or enters a new
    // one, who becomes the current user. Recomputes the login-required flag. A line without a
    // user name is refused; a new user beyond BOUND is left out (traced).
    bool ApplyLine(const std::string& value);

    // The new project's user: "Administrator", no password, every layer; current, no login.
    void AddDefaultAdministrator();

    // Sets a user's password; a password that differs gives him a new credential stamp, which
    // logs his console sessions out.
    static void SetPassword(USERENTRY& user, const std::string& password);
    // Whether two passwords are equal, in a time that depends on their lengths only.
    static bool SamePassword(const std::string& a, const std::string& b);
    // The users' credentials, before a load; then, the load done, the users of the new table
    // with the same name and password keep their stamps (and their console sessions).
    std::vector<Credential> Credentials() const;
    void KeepStamps(const std::vector<Credential>& before);

    USERENTRY* Find(const std::string& name);
    const USERENTRY* Find(const std::string& name) const;
    // False when the name is unknown.
    bool SetCurrentUser(const std::string& name);
    USERENTRY* GetCurrentUser() const { return m_current; }
    const std::string& GetCurrentUserName() const { return m_currentName; }
    bool IsAdministrator() const { return m_current && m_current->notAdministrator == 0; }

    bool IsLoginRequired() const { return m_loginRequired != 0; }
    void SetLoginRequired(bool required) { m_loginRequired = required ? 1 : 0; }

    // Enters a user under an unused name, neither administrator nor current; null when the
    // name is taken or the table is full.
    USERENTRY* Add(const std::string& name);
    // Takes a user other than the current one out of the table; false when unknown or current.
    bool Remove(const USERENTRY* user);
    // Gives users new names all at once, so names may be swapped; each keeps his place in the
    // order. False, with nothing changed, when a user is unknown or the names would clash.
    bool Rename(const std::vector<std::pair<const USERENTRY*, std::string>>& renames);

    size_t Size() const { return m_users.size(); }
    bool Empty() const { return m_users.empty(); }
    void Clear();

    // The users as the user archive writes them, in table order.
    std::vector<UserRecord> Records() const;
    const std::vector<std::pair<std::string, std::unique_ptr<USERENTRY>>>& Users() const { return m_users; }

private:
    using Entry = std::pair<std::string, std::unique_ptr<USERENTRY>>;
    static CEntryBudget EmptyBudget();
    static size_t Bytes(const std::string& name);
    // Counts a new user; false when he does not fit.
    bool Enter(const std::string& name);

    std::vector<Entry> m_users;
    CEntryBudget m_budget = EmptyBudget();
    USERENTRY* m_current = nullptr;
    std::string m_currentName;
    int32_t m_loginRequired = 0;
};
