#pragma once
// Writes the event log as CSV (RFC 4180: a header line, CRLF line ends, fields quoted where
// needed): one line per event in time order, its time in ISO 8601 with the local offset and its
// level by name. The database is opened read-only, so a station writing it goes on; the export
// reads what was committed when it began.

#include "EventExportQuery.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

class EventExport {
public:
    // Opens `path` read-only (it is never made); false with the reason in `error`.
    bool Open(const std::string& path, std::string& error);
    // Writes the events the query takes to `out`; false with the reason in `error` when the
    // database can not be read or the output not written.
    bool Write(const EventExportQuery& query, std::FILE* out, std::string& error) const;

    static const char* Header();

    // The station's own database: the program folder's "Kelo.INI" names it (eventlogger.file);
    // without a usable name there, the default file the logger falls back to.
    static std::string StationDatabase();

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    std::string m_path;
};
