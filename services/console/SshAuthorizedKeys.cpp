/*
 * Reads the authorized-keys file through the secret-file reader, up to one MiB, and parses it line
 * by line into user-and-key entries that Lists searches in order.
 */
#include "SshAuthorizedKeys.h"

#include "SshSecretFile.h"

#include <sstream>

namespace {

constexpr size_t kFileLimit = 1024 * 1024;

std::string LineError(size_t number, const std::string& why)
{
    return "line " + std::to_string(number) + ": " + why;
}

}  // namespace

std::string SshAuthorizedKeys::Load(const std::string& file)
{
    // Cleared first, so a refused file or an empty name leaves no keys from an earlier load.
    m_entries.clear();
    if (file.empty())
        return {};
    std::string text;
    if (std::string refused = ReadSecretFile(file, kFileLimit, text); !refused.empty())
        return refused;
    return Parse(text);
}

std::string SshAuthorizedKeys::Parse(const std::string& text)
{
    m_entries.clear();
    // Entries gather here and replace m_entries only once every line has read, so one bad line
    // leaves nothing kept.
    std::vector<Entry> entries;
    std::istringstream lines(text);
    std::string line;
    for (size_t number = 1; std::getline(lines, line); ++number) {
        // The '\r' of a CRLF file is dropped before the fields are split.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::string user, type, base64;
        // A line with no field is blank, and a first field beginning with '#' is a comment; fields
        // after the key are never read, which is what makes them the comment.
        if (!(fields >> user) || user[0] == '#')
            continue;
        if (!(fields >> type >> base64))
            return LineError(number, "is not `<project user> <key type> <base64 key>`");
        const ssh_keytypes_e keyType = ssh_key_type_from_name(type.c_str());
        if (keyType == SSH_KEYTYPE_UNKNOWN)
            return LineError(number, "the key type '" + type + "' is not known");
        ssh_key raw = nullptr;
        if (ssh_pki_import_pubkey_base64(base64.c_str(), keyType, &raw) != SSH_OK)
            return LineError(number, "the key does not read as a " + type + " key");
        // The SshKeyPtr takes ownership of the imported key and frees it with the entry.
        entries.push_back({user, SshKeyPtr(raw)});
    }
    m_entries = std::move(entries);
    return {};
}

bool SshAuthorizedKeys::Lists(const std::string& user, ssh_key key) const
{
    // A key matches only when it is listed under this very user, compared by its public parts.
    for (const Entry& entry : m_entries)
        if (entry.user == user && ssh_key_cmp(entry.key.get(), key, SSH_KEY_CMP_PUBLIC) == 0)
            return true;
    return false;
}
