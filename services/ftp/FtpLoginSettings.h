#pragma once
// Whose accounts log in at FTP, as the settings profile asks: the system's (the default) or the
// open project's administrator, and the system accounts that alone may log in. The start's check
// and the server's owner read them through the same function, so a value that does not read keeps
// the program from starting at all.

#include "ProfileSetting.h"

#include <string>
#include <vector>

enum class FtpLoginMode {
    System,   // the system's accounts, through PAM, with the program's own exceptions first
    Project,  // the open project's administrator, with the project's password
};

struct FtpLogin {
    FtpLoginMode mode = FtpLoginMode::System;
    std::vector<std::string> users;  // the system accounts that alone may log in; empty: any
};

namespace FtpLoginSettings {

inline constexpr ProfileSetting MODE{
    "FtpLogin", ProfileType::Text, "system",
    "`system` (the system's accounts, never user id 0, none listed in /etc/ftpusers, only login shells unless "
    "named in `FtpUsers`) or `project` (the open project's administrator, with the project's password)"};
inline constexpr ProfileSetting USERS{
    "FtpUsers", ProfileType::Text, "",
    "system accounts that alone may log in at FTP, separated by commas or blanks; never user id 0 or one "
    "listed in /etc/ftpusers"};

} // namespace FtpLoginSettings

// From the two values as written: "" and `login` filled when they read, else the message naming
// the key and the entry.
std::string FtpParseLogin(const std::string& mode, const std::string& users, FtpLogin& login);
// The same, from the settings profile.
std::string ReadFtpLogin(FtpLogin& login);
// The start's check of the two keys.
std::string CheckFtpLoginSettings();
