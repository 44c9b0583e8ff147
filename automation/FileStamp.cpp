/*
 * Stamps a regular file by its modification time, to the nanosecond, and its size; a failed status
 * or a path that is no regular file gives the empty stamp.
 */
#include "FileStamp.h"

#include <sys/stat.h>

FileStamp FileStamp::Of(const std::string& fsPath)
{
    struct stat status {};
    if (stat(fsPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {true, int64_t(status.st_mtim.tv_sec), int64_t(status.st_mtim.tv_nsec), int64_t(status.st_size)};
}
