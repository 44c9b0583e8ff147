#pragma once
// What the FTP server is told by its owner: where it listens, which folder it serves, how users
// log in and how long it waits.

#include "CLoginChecker.h"
#include "FtpLoginSettings.h"
#include "FtpPassivePorts.h"
#include "FtpTlsSettings.h"
#include "PasswordDoorGuard.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct FtpSettings {
    uint16_t port = 21;                          // 0: any free port
    std::string address;                         // empty: every local IPv4 address
    std::string rootFolder;                      // empty: the program folder
    FtpLogin login;                              // whose accounts log in
    std::shared_ptr<CLoginChecker> loginChecker; // null: the system's accounts, as `login` bounds them
    std::shared_ptr<PasswordDoorGuard> guard;    // null: one of the server's own
    size_t maxSessions = PasswordDoorGuard::BOUNDS.Sessions(); // the guard bounds them by kind and address
    std::chrono::milliseconds idleTimeout{300000};   // control connection without a command
    std::chrono::milliseconds connectTimeout{10000}; // data connection to the client
    std::chrono::milliseconds stallTimeout{60000};   // data connection without progress
    std::chrono::milliseconds passiveTimeout{60000}; // passive port without a connection
    FtpPortRange passivePorts;                       // default: any free port
    FtpTls tls;                                      // default: off
};
