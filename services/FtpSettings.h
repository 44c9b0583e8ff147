#pragma once
// What the FTP server is told by its owner: where it listens, which folder it serves, how users
// log in and how long it waits.

#include "CLoginChecker.h"
#include "FtpPassivePorts.h"
#include "FtpTlsSettings.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct FtpSettings {
    uint16_t port = 21;                          // 0: any free port
    std::string address;                         // empty: every local IPv4 address
    std::string rootFolder;                      // empty: the program folder
    std::shared_ptr<CLoginChecker> loginChecker; // null: the system's accounts
    size_t maxSessions = 32;
    std::chrono::milliseconds deniedDelay{1000};     // before "530 Access denied"
    std::chrono::milliseconds idleTimeout{300000};   // control connection without a command
    std::chrono::milliseconds connectTimeout{10000}; // data connection to the client
    std::chrono::milliseconds stallTimeout{60000};   // data connection without progress
    std::chrono::milliseconds passiveTimeout{60000}; // passive port without a connection
    FtpPortRange passivePorts;                       // default: any free port
    FtpTls tls;                                      // default: off
};
