#pragma once
// The files of the event database are opened under the rule the program's own files keep: a name
// that exists and is not a plain file (a pipe, a device, a folder, or a symbolic link at its last
// component) is refused as a file that can not be opened, never opened. A pipe there would hold
// the opening thread for ever (SQLite opens its files by name and blocking, the journal read-only
// when it looks for one left by a crash), and a link would let the writes land outside the
// program folder. A link among the folders of the path is followed, as for the program's own
// files.
//
// SQLite's default file system with two calls replaced: resolving the database's name and
// opening any of its files (the database, the journal, the write-ahead log). The shared-memory
// index of a write-ahead log is opened by SQLite itself, with O_NOFOLLOW and for reading and
// writing, which never waits on a pipe.

struct sqlite3_vfs;

class EventDatabaseVfs {
public:
    // Registered on the first call (not as the default file system); a connection opened with
    // it (sqlite3_open_v2's zVfs: its zName) keeps the rule for every file it opens.
    static sqlite3_vfs* Get();
};
