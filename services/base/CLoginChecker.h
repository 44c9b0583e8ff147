#pragma once
// Checks an account's user name and password against the system's accounts. The FTP server and
// the IP-configuration service share it; tests replace it with a fake.

#include <memory>
#include <string>
#include <sys/types.h>

struct LoginAccount {
    std::string user;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

class CLoginChecker {
public:
    virtual ~CLoginChecker() = default;
    // True when the password is right and the account may log in; `account` is filled then.
    virtual bool Check(const std::string& user, const std::string& password, LoginAccount& account) = 0;
};

// The system's accounts through PAM (service name "login" unless given).
std::unique_ptr<CLoginChecker> CreatePamLoginChecker(const std::string& service = "login");
