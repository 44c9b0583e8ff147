#include "SshSecretFile.h"

#include "CBoundedRead.h"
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
    default:
        return "is larger than " + std::to_string(limit) + " bytes";
    }
}
