/*
 * Reads memory, disk space, host and user names and file creation times from Linux interfaces
 * behind virtual methods. Current returns the single instance held in a function-local static;
 * Replace swaps it for a test subclass or, given null, a fresh default one.
 */
#include "CMachineInfo.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

std::unique_ptr<CMachineInfo>& Installed()
{
    // Created on first use; Replace destroys the previous instance, so a reference from Current
    // lasts only until the next Replace.
    static std::unique_ptr<CMachineInfo> info = std::make_unique<CMachineInfo>();
    return info;
}

// "MemTotal:  16318480 kB" and its neighbours; false when the file has not both lines.
bool ReadMemInfo(uint64_t& totalBytes, uint64_t& availableBytes)
{
    // The "e" mode sets close-on-exec on the descriptor.
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen("/proc/meminfo", "re"), &fclose);
    if (!file)
        return false;
    bool haveTotal = false, haveAvailable = false;
    char line[256];
    while (fgets(line, sizeof line, file.get())) {
        unsigned long long kilobytes = 0;
        // Each line is tried against both formats; values are given in kB and turned into bytes,
        // so 16318480 kB is 16710123520 bytes.
        if (sscanf(line, "MemTotal: %llu kB", &kilobytes) == 1) {
            totalBytes = kilobytes * 1024;
            haveTotal = true;
        } else if (sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
            availableBytes = kilobytes * 1024;
            haveAvailable = true;
        }
    }
    return haveTotal && haveAvailable;
}

}  // namespace

bool CMachineInfo::GetMemory(Memory& memory) const
{
    uint64_t total = 0, available = 0;
    // Without both lines, sysinfo serves: available is free plus buffer memory, counted in
    // mem_unit bytes.
    if (!ReadMemInfo(total, available)) {
        struct sysinfo info {};
        if (sysinfo(&info) != 0)
            return false;
        total = uint64_t(info.totalram) * info.mem_unit;
        available = uint64_t(info.freeram + info.bufferram) * info.mem_unit;
    }
    if (total == 0)
        return false;
    // Clamped so the load cannot go negative; total 16 GiB and available 4 GiB give 75 percent.
    available = std::min(available, total);
    memory.totalBytes = total;
    memory.availableBytes = available;
    memory.loadPercent = int((total - available) * 100 / total);
    return true;
}

bool CMachineInfo::GetDiskSpace(const std::string& fsPath, Disk& disk) const
{
    struct statvfs info {};
    if (statvfs(fsPath.c_str(), &info) != 0)
        return false;
    // The block counts are in f_frsize units; f_bsize is used when that is 0.
    const uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    disk.availableToUser = uint64_t(info.f_bavail) * unit;
    disk.totalBytes = uint64_t(info.f_blocks) * unit;
    disk.freeBytes = uint64_t(info.f_bfree) * unit;
    return true;
}

std::string CMachineInfo::GetComputerName() const
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer leaves a NUL even if a long name is cut without one.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string CMachineInfo::GetUserName() const
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no bound, and 16384 bytes are used then.
    std::string buffer(size > 0 ? size_t(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

bool CMachineInfo::GetCreationTime(const std::string& fsPath, time_t& created) const
{
    struct statx info {};
    // stx_mask tells whether the file system gave a birth time; otherwise the status change time
    // is used, and a path that is not a regular file gives false.
    if (statx(AT_FDCWD, fsPath.c_str(), 0, STATX_TYPE | STATX_BTIME | STATX_CTIME, &info) != 0)
        return false;
    if (!S_ISREG(info.stx_mode))
        return false;
    created = (info.stx_mask & STATX_BTIME) ? time_t(info.stx_btime.tv_sec) : time_t(info.stx_ctime.tv_sec);
    return true;
}

const CMachineInfo& CMachineInfo::Current() { return *Installed(); }

void CMachineInfo::Replace(std::unique_ptr<CMachineInfo> info)
{
    // Null installs a fresh default instance.
    Installed() = info ? std::move(info) : std::make_unique<CMachineInfo>();
}
