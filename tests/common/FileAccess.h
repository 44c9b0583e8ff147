#pragma once
// Who may open a file: its permission bits and its group, read and set; and a group a test can
// share its files with.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

struct FileAccess {
    mode_t mode = 0;  // the permission bits (mode & 0777)
    gid_t group = 0;
    bool operator==(const FileAccess&) const = default;
};

inline void PrintTo(const FileAccess& access, std::ostream* out)
{
    *out << "0" << std::oct << access.mode << std::dec << " group " << access.group;
}

inline FileAccess AccessOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {0, gid_t(-1)};
    return {st.st_mode & 0777, st.st_gid};
}

// True when the file has both the mode and the group.
inline bool SetAccess(const std::string& path, FileAccess access)
{
    return ::chown(path.c_str(), uid_t(-1), access.group) == 0 && ::chmod(path.c_str(), access.mode) == 0;
}

// A group other than the process's own that it may give its files: any for root, else one of its
// other groups; its own when it has none.
inline gid_t GroupToShareWith()
{
    if (::geteuid() == 0)
        return 4242;
    std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)));
    groups.resize(size_t(std::max(0, ::getgroups(int(groups.size()), groups.data()))));
    for (gid_t group : groups)
        if (group != ::getegid())
            return group;
    return ::getegid();
}
