#pragma once
// The public keys that log in to the SSH console, each for one of the project's users: a file of
// lines `<project user> <key type> <base64 key> [comment]`, the key as OpenSSH writes it (its
// `.pub` file). Blank lines and lines that begin with '#' are skipped. The file may be read and
// written by its owner alone. Read once, then shared read-only by the session threads.

#include "SshHandles.h"

#include <string>
#include <vector>

class SshAuthorizedKeys {
public:
    // "" when every line of the file reads, else the first line that does not and why; nothing is
    // kept then. An empty name lists no key.
    std::string Load(const std::string& file);
    // Whether the file lists `key` for `user`.
    bool Lists(const std::string& user, ssh_key key) const;
    // From the file's text, as Load reads it.
    std::string Parse(const std::string& text);

private:
    struct Entry {
        std::string user;
        SshKeyPtr key;
    };
    std::vector<Entry> m_entries;
};
