#pragma once
// A connection to the event database: opening, the table check and creation, and writing one
// batch of records in a transaction through a prepared statement with bound parameters.

#include "EventRecord.h"

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class EventDatabase {
public:
    EventDatabase() = default;

    // A writer that finds the file locked by another connection waits this long (ms) before
    // its statement fails.
    static constexpr int DEFAULT_BUSY_TIMEOUT = 5000;

    // Opens the file, creating it when missing; `result` gets SQLite's code. A failed
    // connection is closed at once. The connection opens its files through EventDatabaseVfs:
    // a name that is not a plain file fails with SQLITE_CANTOPEN, here or at a later statement.
    static EventDatabase Open(const std::string& path, int& result, int busyTimeoutMs = DEFAULT_BUSY_TIMEOUT);

    // Failures that pass by themselves (another connection holds a lock, the disk is full or
    // failed for a moment): what they stopped is tried again later.
    static bool IsTemporary(int code);

    // The bytes free in `folder` (the database's folder); tests give their own figure.
    using FreeSpaceSource = std::function<uint64_t(const std::string& folder)>;
    void SetFreeSpaceSource(FreeSpaceSource source) { m_freeSpace = std::move(source); }

    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* Handle() const { return m_db.get(); }
    void Close() { m_db.reset(); }
    std::string ErrorMessage() const;
    // What failed with `code`: SQLite's message of the connection's last error when that error
    // is `code`, else the text of the code.
    std::string Describe(int code) const;

    // 1 when the table exists, 0 when it does not, -1 when the check itself failed (for example
    // a file that is not a database).
    int HasTable() const;
    bool CreateTable() const;
    bool IsReadOnly() const;
    // The table check, creating the table when missing; SQLITE_OK when events can be written,
    // SQLITE_READONLY for a read-only database, else the code of the failed step.
    int PrepareTable() const;

    // Writes, in one transaction and in order, the records whose level bit is set in `filter`.
    // A record that breaks the key (the same event again) is traced and dropped and the batch goes
    // on; `kept`, when given, gets the positions of the records the table took. Any other failure
    // rolls the whole batch back: false, and nothing of it was written.
    bool WriteBatch(const std::deque<EventRecord>& records, uint32_t filter, std::vector<size_t>* kept = nullptr) const;
    // Whether a level passes a filter (a level's number is its bit).
    static bool LevelAllowed(uint32_t filter, uint32_t level);

    static std::string CreateTableStatement();

    // How much of the log is kept: rows younger than `periodDays` days and, of those, the ones
    // written last that fit in `fileSize` bytes counted over the database with its journal or
    // write-ahead log. 0 sets no bound.
    struct Bounds {
        uint32_t periodDays = 7;
        uint64_t fileSize = 10000000;
    };
    struct PurgeOutcome {
        bool ok = true;
        int64_t rowsDeleted = 0;
        uint64_t sizeBefore = 0;
        uint64_t sizeAfter = 0;
    };
    // So that a batch of new events waits for at most this many deletions.
    static constexpr int DEFAULT_PURGE_ROWS = 2000;

    // The bytes the log takes: the database's pages in use (free pages are reused or given back)
    // with the sizes of its journal and write-ahead log.
    uint64_t UsedSize() const;
    // The bytes of the database's file at `path` with its rollback journal or write-ahead log.
    static uint64_t FilesSize(const std::string& path);
    bool IsOverSize(const Bounds& bounds) const { return bounds.fileSize != 0 && UsedSize() > bounds.fileSize; }
    // The bytes this log takes without a single event: a size bound below it keeps no event.
    uint64_t EmptySize() const;
    // Whether the table holds a row: a log over its size without one has nothing to purge.
    bool HasRows() const;
    // Deletes the rows beyond either bound at `now` (seconds since 1970 UTC): by age those dated
    // before the period, by size those written first (whatever their dates say, so that a clock
    // set back never costs the newest events), down to a twentieth below the size. It deletes in
    // transactions of at most `rowsPerTransaction` rows, gives the freed pages back in steps and
    // traces what it did, and how many rows are dated more than a day ahead of `now`. Between two
    // transactions or steps `goOn` runs (the writer writes new events there) and a false from it
    // ends the purge early. A failure keeps what was committed before it.
    // A purge that finished compacts a database made without incremental vacuum (see Compact);
    // `stopRequested` is asked while that runs, and a true ends it.
    PurgeOutcome Purge(const Bounds& bounds, int64_t now, int rowsPerTransaction = DEFAULT_PURGE_ROWS,
                       const std::function<bool()>& goOn = {}, const std::function<bool()>& stopRequested = {});

    // Converts a database made without incremental vacuum: a vacuum writes a copy of what is kept
    // beside it (`<database>-compact`, made first with the database's owner, group and permission
    // bits), which is synced and renamed over the database; this connection then opens the
    // database again. It runs when the database's folder has room for the copy (what is kept) and
    // the process can give the copy the database's owner and group; else the free pages wait for
    // new rows. `stopRequested` is asked while the copy is written and synced: a true ends it,
    // the copy goes and a later purge does it again. Another connection open during it goes on
    // reading the file that was replaced, as it was at the rename, until it opens the database
    // again. Nothing for a database that vacuums incrementally.
    void Compact(const std::function<bool()>& stopRequested = {});
    bool IsIncremental() const;

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

    Statement Prepare(const char* sql) const;
    int Insert(sqlite3_stmt* statement, const EventRecord& record) const;
    bool Execute(const char* sql) const;
    bool Abandon(const char* what) const;
    int64_t Pragma(const char* name) const;
    // Gives the free pages of a database that vacuums incrementally back to the file system, in
    // steps with `goOn` between them (a false ends it).
    void GiveBackFreePages(const std::function<bool()>& goOn) const;
    bool HasRoomToCompact(uint64_t kept) const;
    // The vacuum into the file `copy`; SQLite's code, SQLITE_INTERRUPT when a stop ended it.
    int WriteCompactCopy(const std::string& copy, const std::function<bool()>& stopRequested) const;
    // Renames `copy` over the database at `path` when no other connection wrote since the
    // connection's data version was `version`, then opens the database again; SQLite's code.
    int PutInPlace(const std::string& copy, const std::string& path, int64_t version);
    std::string FilePath() const;
    // Deletes, in one transaction, up to `limit` rows: with `before`, the oldest dated before it;
    // without, the first written. The number deleted, or -1 when it failed (rolled back).
    int64_t DeleteRows(const char* sql, std::optional<int64_t> before, int limit) const;
    void TraceRowsAhead(int64_t now) const;
    // How many of the oldest rows to delete to bring the files down to `size`, at least 1.
    int RowsAbove(uint64_t size) const;

    std::unique_ptr<sqlite3, Closer> m_db;
    FreeSpaceSource m_freeSpace;  // empty: the file system's figure
    int m_busyTimeoutMs = DEFAULT_BUSY_TIMEOUT;
};
