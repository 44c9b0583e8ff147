#pragma once
// Writes the event log as CSV (RFC 4180: a header line, CRLF line ends, fields quoted where
// needed): one line per event in time order, its time in ISO 8601 with the local offset and its
// level by name. A text that a spreadsheet would take for a formula gets a leading apostrophe
// unless the query asks for the texts as stored. The database is opened read-only, so a station
// writing it goes on: the rows are read in chunks, each under its own read lock, and a chunk is
// written out only after its lock is let go, so an output that nobody reads holds no lock. Each
// chunk reads what was committed when it began.

#include "EventExportQuery.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

class EventExport {
public:
    // Rows read under one read lock.
    static constexpr int CHUNK_ROWS = 2000;
    // How long a read waits for a lock held for writing (ms), as the station's writer does.
    static constexpr int DEFAULT_BUSY_TIMEOUT = 5000;

    // Opens `path` read-only (it is never made); false with the reason in `error`, which names a
    // link or anything else that is not a plain file there. A read that finds the database locked
    // for writing waits `busyTimeoutMs` for it.
    bool Open(const std::string& path, std::string& error, int busyTimeoutMs = DEFAULT_BUSY_TIMEOUT);
    // Writes the events the query takes to `out`; false with the reason in `error` when the
    // database can not be read (said in words a user can act on for a database left with a hot
    // journal or one that stayed locked) or the output not written.
    bool Write(const EventExportQuery& query, std::FILE* out, std::string& error) const;

    static const char* Header();

    // The station's own database: the program folder's "Kelo.INI" names it (eventlogger.file);
    // without a usable name there, the default file the logger falls back to.
    static std::string StationDatabase();

private:
    std::string Failure(int code) const;

    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    std::string m_path;
    int m_busyTimeoutMs = DEFAULT_BUSY_TIMEOUT;
};
