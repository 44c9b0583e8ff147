/*
 * Stands in for the login checker with an in-memory map of users to passwords, filled by add and
 * read by Check, both under one mutex.
 */
#pragma once
// Accounts of a test: user names with their passwords, checked without the system.

#include "CLoginChecker.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

class FakeLoginChecker : public CLoginChecker {
public:
    void add(const std::string& user, const std::string& password)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accounts[user] = password;
    }

    bool Check(const std::string& user, const std::string& password, LoginAccount& account) override
    {
        // Counted before the lookup, so failed checks count too.
        ++m_checks;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_accounts.find(user);
        if (it == m_accounts.end() || it->second != password)
            return false;
        // A fixed uid and gid of 1000 and a home under /home for every accepted user.
        account.user = user;
        account.uid = 1000;
        account.gid = 1000;
        account.home = "/home/" + user;
        return true;
    }

    int checks() const { return m_checks; }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_accounts;
    std::atomic<int> m_checks{0};
};
