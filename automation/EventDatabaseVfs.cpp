#include "EventDatabaseVfs.h"

#include "basalt.h"

#include <sqlite3.h>
#include <sys/stat.h>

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
