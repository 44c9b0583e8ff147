/*
 * Reads a whole secret file into text. It returns an empty string on success, or otherwise the
 * reason the file was refused.
 */
#include "SshSecretFile.h"

#include "PlainFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string ReadSecretFile(const std::string& path, size_t limit, std::string& text)
{
    text.clear();
    UniqueFd file = OpenPlainFile(path.c_str(), O_RDONLY);
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0)
        return std::string("can not be opened: ") + std::strerror(errno);
    // Any group or other permission bit refuses the file; a mode of 0644, for example, gives
    // "(mode 0644)".
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[16];
        snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        return std::string("may be read by others (mode ") + mode + "): only its owner may (chmod 600)";
    }
    if (size_t(st.st_size) > limit)
        return "is larger than such a file can be";
    text.resize(size_t(st.st_size));
    size_t done = 0;
    // Retries on EINTR and stops early at end of file. The final resize keeps only the bytes read,
    // so a file that shrank after fstat yields only what it still holds.
    while (done < text.size()) {
        const ssize_t n = ::read(file.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::string("can not be read: ") + std::strerror(errno);
        if (n == 0)
            break;
        done += size_t(n);
    }
    text.resize(done);
    return {};
}
