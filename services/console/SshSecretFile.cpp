/*
 * Opens a file through the plain-file opener, refuses it when its group or others hold any
 * permission, and reads it with a bounded reader into the caller's text, turning each failure into
 * a short reason.
 */
#include "SshSecretFile.h"

#include "CBoundedRead.h"
#include "PlainFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Why the opener refused the file.
std::string OpenFailure(int error)
{
    switch (error) {
    case ELOOP:
        return "is a symbolic link";
    case EINVAL:
        return "is not a plain file (a pipe, a device or a folder)";
    default:
        return std::string("can not be opened: ") + std::strerror(error);
    }
}

}  // namespace

std::string ReadSecretFile(const std::string& path, size_t limit, std::string& text, int flags)
{
    // A file refused at the open or by its mode leaves the text empty; a read that fails or runs
    // over the limit leaves whatever had been appended by then.
    text.clear();
    UniqueFd file = OpenPlainFile(path.c_str(), flags);
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0)
        return OpenFailure(errno);
    // Any read, write or execute bit of the group or others refuses the file: 0600 and 0400 pass,
    // while 0640 gives "may be read by others (mode 0640)".
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[16];
        snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        return std::string("may be read by others (mode ") + mode + "): only its owner may (chmod 600)";
    }
    CBoundedRead reader(path, limit, file.Get());
    switch (reader.ReadAll([&](const char* data, size_t size) { text.append(data, size); })) {
    case CBoundedRead::State::AtEnd:
        return {};
    case CBoundedRead::State::Failed:
        return std::string("can not be read: ") + std::strerror(errno);
    // Any other state of the reader is reported as the limit passed.
    default:
        return "is larger than " + std::to_string(limit) + " bytes";
    }
}
