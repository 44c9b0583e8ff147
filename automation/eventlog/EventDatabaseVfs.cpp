#include "EventDatabaseVfs.h"

#include "UniqueFd.h"
#include "basalt.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

namespace {

sqlite3_vfs* Base()
{
    static sqlite3_vfs* const base = sqlite3_vfs_find(nullptr);
    return base;
}

// True when `name` exists and is not a plain file; such a name is traced and never opened.
// A name whose status can not be read otherwise is left to the open, which fails or creates it.
bool Refused(const char* name)
{
    struct stat st;
    if (lstat(name, &st) != 0 || S_ISREG(st.st_mode))
        return false;
    TRACE("%s is not a plain file; not opened\n", name);
    return true;
}

// The devices SQLite's unix layer opens by itself: the source of its random seed, and the device
// it puts on a closed standard descriptor so that no database lands there.
struct OwnDevice {
    const char* name;
    dev_t device;
};
const OwnDevice kOwnDevices[] = {
    {"/dev/urandom", makedev(1, 9)},
    {"/dev/null", makedev(1, 3)},
};

// Whether what `name` opened with `flags` is one SQLite may use: a plain file; the database's
// folder, which it opens read-only to sync it after a journal comes or goes (a folder at a file's
// name opened so only fails its reads); or one of its own devices.
bool Usable(const char* name, int flags, const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return true;
    if (S_ISDIR(st.st_mode))
        return (flags & O_ACCMODE) == O_RDONLY;
    if (!S_ISCHR(st.st_mode))
        return false;
    for (const OwnDevice& own : kOwnDevices)
        if (st.st_rdev == own.device && strcmp(name, own.name) == 0)
            return true;
    return false;
}

// The open(2) of SQLite's unix layer: the name is opened without waiting (a pipe there would
// hold the opener until a writer comes), and what was opened is checked by its descriptor, so
// that nothing swapped in after the name was looked at gets through. What is kept then blocks as
// usual.
int OpenWithoutWaiting(const char* name, int flags, int mode)
{
    UniqueFd fd(open(name, flags | O_NONBLOCK | O_NOCTTY, mode_t(mode)));
    if (!fd.IsOpen())
        return -1;
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !Usable(name, flags, st)) {
        fd.Reset();
        TRACE("%s is not a plain file; not opened\n", name);
        errno = EINVAL;
        return -1;
    }
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd.Release();
}

// The database's name as given: a link there is refused before the default file system
// resolves it (which follows every link of the path).
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    if (Refused(name))
        return SQLITE_CANTOPEN;
    return Base()->xFullPathname(Base(), name, size, out);
}

// Every file of a connection; a temporary file (no name) is SQLite's own.
int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (name && Refused(name)) {
        file->pMethods = nullptr;  // nothing to close
        return SQLITE_CANTOPEN;
    }
    return Base()->xOpen(Base(), name, file, flags, outFlags);
}

sqlite3_vfs* Register()
{
    // The unix layer keeps one table of system calls for the whole process: every connection
    // opens through OpenWithoutWaiting from here on. The event database is the program's only
    // user of SQLite.
    Base()->xSetSystemCall(Base(), "open", reinterpret_cast<sqlite3_syscall_ptr>(OpenWithoutWaiting));
    static sqlite3_vfs vfs = *Base();
    vfs.zName = "plain-files";
    vfs.xOpen = Open;
    vfs.xFullPathname = FullPathname;
    sqlite3_vfs_register(&vfs, 0);
    return &vfs;
}

}  // namespace

sqlite3_vfs* EventDatabaseVfs::Get()
{
    static sqlite3_vfs* const vfs = Register();
    return vfs;
}
