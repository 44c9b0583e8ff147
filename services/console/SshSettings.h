#pragma once
// The console's doors as the settings profile opens them: the console over SSH (closed unless
// `SshPort` is set), its host key and the keys that log in, and `TelnetConsole`, which closes the
// plain console. These are door keys: a value that does not read ends the start.

#include "ProfileSetting.h"

#include <cstdint>
#include <optional>
#include <string>

struct SshSettings {
    static constexpr ProfileSetting PORT{"SshPort", ProfileType::Number, "",
                                         "TCP port of the console over SSH (1 to 65535); missing or empty: no SSH "
                                         "console"};
    static constexpr ProfileSetting HOST_KEY{
        "SshHostKey", ProfileType::Text, "",
        "OpenSSH private key file of the SSH console's host key, without a pass phrase, that no one but its owner "
        "may read; empty or missing: Certificates/ssh_host_ed25519_key in the program folder, made at the first "
        "start"};
    static constexpr ProfileSetting AUTHORIZED_KEYS{
        "SshAuthorizedKeys", ProfileType::Text, "",
        "file of lines `<project user> <public key as OpenSSH writes it>`: each key logs in to the SSH console as "
        "that user; no one but its owner may read it; empty or missing: logins by password only"};
    static constexpr ProfileSetting TELNET_CONSOLE{"TelnetConsole", ProfileType::Number, "1",
                                                   "1 (the default): the plain (telnet) console listens on "
                                                   "ConsolePort; 0: it is closed"};

    uint16_t port = 0;           // 0: no SSH console
    std::string hostKey;         // empty: the program folder's own
    std::string authorizedKeys;  // empty: no key logs in
    bool telnetConsole = true;

    // The settings profile's values, or nothing with `error` naming the key and its value.
    static std::optional<SshSettings> Read(std::string* error = nullptr);
};

// The start's check of the four keys and of the files they name: "" when they read. A host key
// the station makes itself is not made here.
std::string CheckSshSettings();
