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

    // Opens the file, creating it when missing; `result` gets SQLite's code. A failed
    // connection is closed at once.
    static EventDatabase Open(const std::string& path, int& result);

    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* Handle() const { return m_db.get(); }
    void Close() { m_db.reset(); }
    std::string ErrorMessage() const;

    // 1 when the table exists, 0 when it does not, -1 when the check itself failed (for example
    // a file that is not a database).
    int HasTable() const;
    bool CreateTable() const;
    bool IsReadOnly() const;

    // Writes, in one transaction and in order, the records whose level bit is set in `filter`.
    // A failing insert is traced and that record is dropped; the batch goes on.
    void WriteBatch(const std::deque<EventRecord>& records, uint32_t filter) const;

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
    bool Insert(sqlite3_stmt* statement, const EventRecord& record) const;

    std::unique_ptr<sqlite3, Closer> m_db;
};
