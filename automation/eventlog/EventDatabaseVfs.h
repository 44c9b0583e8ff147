#pragma once
// The files of the event database are opened under the rule the program's own files keep: what
// is not a plain file (a pipe, a device, a folder, or a symbolic link at its last component) is
// refused as a file that can not be opened. A pipe there would hold the opening thread for ever
// (SQLite opens its files by name, the journal read-only when it looks for one left by a crash),
// and a link would let the writes land outside the program folder. A link among the folders of the
// path is followed, as for the program's own files.
//
// SQLite's default file system with two calls replaced: resolving the database's name and
// opening any of its files (the database, the journal, the write-ahead log) refuse a name that is
// no plain file before anything is opened. Then the open(2) of SQLite's unix layer, through which
// every file passes (the shared-memory index of a write-ahead log and the folder SQLite syncs
// too), opens without waiting and keeps only what its descriptor shows SQLite may use, so that
// nothing swapped in after the look at the name gets through. That call is the unix layer's for
// the whole process: the event database is the program's only user of SQLite.

struct sqlite3_vfs;

class EventDatabaseVfs {
public:
    // Registered on the first call (not as the default file system); a connection opened with
    // it (sqlite3_open_v2's zVfs: its zName) keeps the rule for every file it opens.
    static sqlite3_vfs* Get();
};
