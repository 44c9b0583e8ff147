#pragma once
// Where the station's TCP doors listen (settings ListenAddress, ConsolePort and FtpPort), and the
// start's check of every key that decides who reaches them. These keys fail closed: a value that
// does not read ends the start, so a door never opens wider than its settings say.

#include "ProfileSetting.h"

#include <cstdint>
#include <optional>
#include <string>

struct ListenSettings {
    static constexpr ProfileSetting LISTEN_ADDRESS{
        "ListenAddress", ProfileType::Text, "",
        "IPv4 address the console, the FTP server and the project-transfer receiver listen on; empty or missing: "
        "every address"};
    static constexpr ProfileSetting CONSOLE_PORT{"ConsolePort", ProfileType::Number, "23",
                                                 "TCP port of the console (1 to 65535)"};
    static constexpr ProfileSetting FTP_PORT{"FtpPort", ProfileType::Number, "21",
                                             "TCP port of the FTP server's control connections (1 to 65535)"};

    std::string address;  // dotted IPv4; empty: every address
    uint16_t consolePort = 23;
    uint16_t ftpPort = 21;

    // The settings profile's values, or nothing with `error` naming the key and its value.
    static std::optional<ListenSettings> Read(std::string* error = nullptr);
    // The same after the start's check: should the values fail to read now, the doors keep to
    // this host (127.0.0.1, the default ports) rather than open wider.
    static ListenSettings ReadOrThisHost();
};

// A door's port setting: 1 to 65535, decimal digits without a leading zero; otherwise nothing,
// with `error` naming the key and its value.
std::optional<uint16_t> ReadPortSetting(const ProfileSetting& setting, std::string* error = nullptr);

// The start's check of AllowedPeers, ListenAddress, ConsolePort and FtpPort: "" when they read.
std::string CheckListenAndPeerSettings();
