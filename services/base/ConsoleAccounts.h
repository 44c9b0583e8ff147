#pragma once
// The console's view of the project's users, for its login: implemented beside the document,
// whose user table it reads, and called on the user-interface thread only, where the table
// lives. No password leaves it: a session keeps the user's name and the stamp of the credential
// it logged in with, and the stamp changes whenever the user's password does.

#include "ConsoleUser.h"

#include <cstdint>
#include <optional>
#include <string>

struct ConsoleGrant {
    ConsoleUser user;
    uint64_t stamp = 0;  // the credential's stamp at the login
};

class ConsoleAccounts {
public:
    virtual ~ConsoleAccounts() = default;
    // The user of that name when the password is his (compared in constant time); none otherwise.
    virtual std::optional<ConsoleGrant> Check(const std::string& name, const std::string& password) const = 0;
    // The user as he stands now while his credential still carries `stamp`; none once his
    // password changed, he left the table or a project without him was loaded.
    virtual std::optional<ConsoleUser> Current(const std::string& name, uint64_t stamp) const = 0;
    // The user of that name, whose identity the door proved without his password (a key listed for
    // him); none when the table has no such user.
    virtual std::optional<ConsoleGrant> Find(const std::string& name) const = 0;
};
