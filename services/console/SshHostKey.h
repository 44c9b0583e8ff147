#pragma once
// The SSH console's host key: an OpenSSH private key file without a pass phrase, or, when none is
// named, the Ed25519 key the station makes at its first start below the program folder. Either
// way the file may be read by its owner alone.

#include "SshHandles.h"

#include <string>

class SshHostKey {
public:
    // Below the program folder; made with mode 0600 (its folder 0700) when it is missing.
    static constexpr const char* MADE_FILE = "Certificates/ssh_host_ed25519_key";

    // Loads `file`; with an empty name the program folder's key, made first when missing. ""
    // when the key is loaded, else why not (the caller names the file and the key).
    std::string Load(const std::string& file);

    const std::string& File() const { return m_file; }
    // The key's SHA-256 fingerprint as OpenSSH's client shows it: "SHA256:<base64>".
    const std::string& Fingerprint() const { return m_fingerprint; }
    // The loaded key, handed to the one who serves it; empty afterwards.
    SshKeyPtr Take() { return std::move(m_key); }

private:
    SshKeyPtr m_key;
    std::string m_file;
    std::string m_fingerprint;
};

// The program folder's host key file.
std::string MadeSshHostKeyFile();
