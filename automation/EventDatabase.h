#pragma once
// A connection to the event database: opening, the table check and creation, and writing one
// batch of records in a transaction through a prepared statement with bound parameters.

#include "EventRecord.h"

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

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
    // A record that breaks the key is traced and dropped and the batch goes on. Any other failure
    // rolls the whole batch back: false, and nothing of it was written.
    bool WriteBatch(const std::deque<EventRecord>& records, uint32_t filter) const;
    // Whether a level passes a filter (a level's number is its bit).
    static bool LevelAllowed(uint32_t filter, uint32_t level);

    static std::string CreateTableStatement();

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

    std::unique_ptr<sqlite3, Closer> m_db;
};
