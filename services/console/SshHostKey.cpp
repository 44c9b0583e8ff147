/*
 * Loads the SSH host key from a named file, or from the program folder's own file, which is made
 * as a new Ed25519 key when it is absent. The file passes through the secret-file reader, its text
 * is imported as an OpenSSH private key without a pass phrase and then wiped, and the key's
 * SHA-256 fingerprint is kept beside it.
 */
#include "SshHostKey.h"

#include "PlainFile.h"
#include "SshSecretFile.h"
#include "WipedText.h"
#include "basalt.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kKeyFileLimit = 64 * 1024;

// Text that libssh handed out and that held a private key.
struct SshText {
    char* text = nullptr;
    ~SshText()
    {
        if (text) {
            explicit_bzero(text, strlen(text));
            ssh_string_free_char(text);
        }
    }
};

std::string FingerprintOf(ssh_key key)
{
    unsigned char* hash = nullptr;
    size_t length = 0;
    // An empty fingerprint comes back when the hash can not be taken, and also when libssh gives
    // no printable text for it.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK)
        return {};
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    // The raw hash is freed as soon as its printable form exists.
    ssh_clean_pubkey_hash(&hash);
    std::string fingerprint = text ? text : "";
    ssh_string_free_char(text);
    return fingerprint;
}

// A new Ed25519 key in `file`, whose folder is made for its owner alone when missing.
std::string Make(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // The mode is set only on a folder made here; a folder that already exists keeps its mode.
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error)
            return "its folder can not be made: " + error.message();
        ::chmod(folder.c_str(), 0700);
    }
    ssh_key raw = nullptr;
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &raw) != SSH_OK)
        return "no key could be made";
    SshKeyPtr key(raw);
    SshText text;
    // With no pass phrase and no callbacks the key is written unencrypted, the form Load reads
    // back.
    if (ssh_pki_export_privkey_base64(key.get(), nullptr, nullptr, nullptr, &text.text) != SSH_OK)
        return "the key made could not be written out";
    // O_EXCL makes the open fail when the file already exists, so no existing key is overwritten,
    // and mode 0600 keeps it to its owner.
    UniqueFd out = OpenPlainFile(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!out.IsOpen())
        return std::string("can not be made: ") + std::strerror(errno);
    const size_t size = strlen(text.text);
    size_t done = 0;
    // A write cut short by a signal is retried, and a short write goes on from where it stopped; a
    // write of zero bytes or a failure ends with errno's text.
    while (done < size) {
        const ssize_t n = ::write(out.Get(), text.text + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::string("can not be written: ") + std::strerror(errno);
        done += size_t(n);
    }
    // The key is forced to disk before Load reads it back.
    if (::fsync(out.Get()) != 0)
        return std::string("can not be written: ") + std::strerror(errno);
    TRACE("ssh: made the host key %s\n", file.c_str());
    return {};
}

}  // namespace

std::string MadeSshHostKeyFile()
{
    return (std::filesystem::path(a_GetProgramFolder()) / SshHostKey::MADE_FILE).string();
}

std::string SshHostKey::Load(const std::string& file)
{
    // Reset first, so a failed load keeps no key or fingerprint from an earlier one.
    m_key.reset();
    m_fingerprint.clear();
    m_file = file.empty() ? MadeSshHostKeyFile() : file;
    struct stat st {};
    // Only an absent program-folder file is made: when lstat succeeds or fails for any reason but
    // ENOENT, the read below reports the problem, and a named file is never made.
    if (file.empty() && ::lstat(m_file.c_str(), &st) != 0 && errno == ENOENT) {
        if (std::string failed = Make(m_file); !failed.empty())
            return failed;
    }
    std::string text;
    std::string refused = ReadSecretFile(m_file, kKeyFileLimit, text);
    ssh_key raw = nullptr;
    // The import is tried only after a read that succeeded.
    if (refused.empty() && ssh_pki_import_privkey_base64(text.c_str(), nullptr, nullptr, nullptr, &raw) != SSH_OK)
        refused = "is not an OpenSSH private key without a pass phrase";
    // Wiped on the refused path as well as the loaded one, since the text may hold the private
    // key.
    Wipe(text);
    if (!refused.empty())
        return refused;
    m_key.reset(raw);
    m_fingerprint = FingerprintOf(m_key.get());
    return {};
}
