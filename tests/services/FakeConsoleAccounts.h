#pragma once
// Console accounts of the tests' own: users by name with password, layers, administrator mark
// and a credential stamp the test changes as the user table does when a password changes.

#include "ConsoleAccounts.h"

#include <map>
#include <string>

class FakeConsoleAccounts : public ConsoleAccounts {
public:
    struct Account {
        std::string password;
        uint32_t layers = 0;
        bool administrator = false;
        uint64_t stamp = 1;
    };

    std::optional<ConsoleGrant> Check(const std::string& name, const std::string& password) const override
    {
        ++checks;
        auto it = users.find(name);
        if (it == users.end() || it->second.password != password)
            return std::nullopt;
        return ConsoleGrant{UserOf(it->first, it->second), it->second.stamp};
    }

    std::optional<ConsoleUser> Current(const std::string& name, uint64_t stamp) const override
    {
        auto it = users.find(name);
        if (it == users.end() || it->second.stamp != stamp)
            return std::nullopt;
        return UserOf(it->first, it->second);
    }

    std::optional<ConsoleGrant> Find(const std::string& name) const override
    {
        auto it = users.find(name);
        if (it == users.end())
            return std::nullopt;
        return ConsoleGrant{UserOf(it->first, it->second), it->second.stamp};
    }

    // The user's password changes, as the administrator changes it.
    void ChangePassword(const std::string& name, const std::string& password)
    {
        users[name].password = password;
        ++users[name].stamp;
    }

    std::map<std::string, Account> users{{"Administrator", {"root", 0xffffffff, true, 1}},
                                         {"bob", {"secret", 0x2, false, 1}}};
    mutable int checks = 0;

private:
    static ConsoleUser UserOf(const std::string& name, const Account& account)
    {
        return ConsoleUser{name, account.layers, account.administrator};
    }
};
