/*
 * Wraps one SQLite connection to the event log. Open connects through the plain-file VFS and sets
 * a busy timeout. PrepareTable looks for log_messages and creates it from the column list when
 * missing. WriteBatch inserts the filtered records inside one transaction through a single
 * prepared statement that is reused. It drops records that clash on the key and rolls back on any
 * other failure. Statements sit in unique_ptrs that finalize them, and the connection closes with
 * the object.
 */
#include "EventDatabase.h"

#include "EventDatabaseVfs.h"
#include "basalt.h"

#include <cstdio>
#include <iterator>

namespace {

// These definitions are in the order of the insert's parameters ?1 to ?9, and CreateTableStatement
// uses them in this order.
const char* const kColumns[] = {
    "timestamp INTEGER", "msgid INTEGER",     "device TEXT",       "detail TEXT",    "level INTEGER",
    "facility TEXT",     "userdata1 INTEGER", "userdata2 INTEGER", "userdata3 TEXT",
};
static_assert(std::size(kColumns) == 9, "one definition per column of EventRecord");

// HasTable only checks whether this query returns a row.
const char kTableCheck[] = "SELECT * FROM SQLITE_MASTER WHERE name = 'log_messages';";
const char kInsert[] =
    "INSERT INTO log_messages (timestamp, msgid, device, detail, level, facility, userdata1, userdata2, "
    "userdata3) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);";

}  // namespace

bool EventDatabase::LevelAllowed(uint32_t filter, uint32_t level)
{
    // Example: level 3 passes filter 0x8 (1u << 3). A level of 32 or more would shift past 32
    // bits, so it never passes.
    return level < 32 && (filter & (1u << level)) != 0;
}

EventDatabase EventDatabase::Open(const std::string& path, int& result, int busyTimeoutMs)
{
    EventDatabase database;
    sqlite3* db = nullptr;
    // Its file layer refuses, as the plain-file opener does, whatever is no plain file (a pipe, a
    // device, a folder, a link) at any of its files' names, and checks what it opened.
    result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, EventDatabaseVfs::Get()->zName);
    database.m_db.reset(db);  // closed with the object, also after a failed open
    if (result != SQLITE_OK)
        database.Close();
    else
        sqlite3_busy_timeout(db, busyTimeoutMs);
    return database;
}

std::string EventDatabase::ErrorMessage() const
{
    return m_db ? sqlite3_errmsg(m_db.get()) : "no connection";
}

bool EventDatabase::IsTemporary(int code)
{
    // Extended result codes keep the primary code in their low byte, so SQLITE_IOERR_WRITE counts
    // as SQLITE_IOERR here.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return true;
    default:
        return false;
    }
}

std::string EventDatabase::Describe(int code) const
{
    // The connection's own message is used only when its last error is this code. Otherwise that
    // message could describe a different failure.
    if (m_db && sqlite3_errcode(m_db.get()) == (code & 0xff))
        return sqlite3_errmsg(m_db.get());
    return sqlite3_errstr(code);
}

std::string EventDatabase::CreateTableStatement()
{
    // The finished statement is about 250 characters, so 512 bytes do not truncate it. The primary
    // key makes a repeated (timestamp, msgid, device, detail) a constraint failure.
    char text[512];
    snprintf(text, sizeof text,
             "CREATE TABLE IF NOT EXISTS log_messages ( %s, %s, %s, %s, %s, %s, %s, %s, %s, "
             "PRIMARY KEY (timestamp, msgid, device, detail) );",
             kColumns[0], kColumns[1], kColumns[2], kColumns[3], kColumns[4], kColumns[5], kColumns[6],
             kColumns[7], kColumns[8]);
    return text;
}

EventDatabase::Statement EventDatabase::Prepare(const char* sql) const
{
    sqlite3_stmt* statement = nullptr;
    // A failed prepare can still leave a statement behind, so it is finalized here. Finalizing
    // null does nothing.
    if (!m_db || sqlite3_prepare_v2(m_db.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

int EventDatabase::HasTable() const
{
    Statement check = Prepare(kTableCheck);
    if (!check)
        return -1;
    // One step is enough. A row means the table was found, DONE means it is missing, and any other
    // code gives -1.
    switch (sqlite3_step(check.get())) {
    case SQLITE_ROW:
        return 1;
    case SQLITE_DONE:
        return 0;
    default:
        return -1;
    }
}

bool EventDatabase::CreateTable() const
{
    return m_db && sqlite3_exec(m_db.get(), CreateTableStatement().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool EventDatabase::IsReadOnly() const
{
    return !m_db || sqlite3_db_readonly(m_db.get(), "main") != 0;
}

int EventDatabase::PrepareTable() const
{
    const int table = HasTable();
    // A failed check or failed create reports the connection's error code. Without a connection
    // the result is SQLITE_CANTOPEN.
    if (table < 0 || (table == 0 && !CreateTable()))
        return m_db ? sqlite3_errcode(m_db.get()) : SQLITE_CANTOPEN;
    return IsReadOnly() ? SQLITE_READONLY : SQLITE_OK;
}

int EventDatabase::Insert(sqlite3_stmt* statement, const EventRecord& record) const
{
    // The one statement serves every record, so its state and old bindings are cleared first.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    sqlite3_bind_int64(statement, 1, record.timestamp);
    sqlite3_bind_int64(statement, 2, record.msgid);
    // SQLITE_STATIC binds the record's own bytes without a copy. They stay bound until the next
    // call clears them or the statement is finalized.
    sqlite3_bind_text(statement, 3, record.device.c_str(), int(record.device.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 4, record.detail.c_str(), int(record.detail.size()), SQLITE_STATIC);
    sqlite3_bind_int64(statement, 5, record.level);
    sqlite3_bind_text(statement, 6, record.facility.c_str(), int(record.facility.size()), SQLITE_STATIC);
    sqlite3_bind_int64(statement, 7, record.userdata1);
    sqlite3_bind_int64(statement, 8, record.userdata2);
    sqlite3_bind_text(statement, 9, record.userdata3.c_str(), int(record.userdata3.size()), SQLITE_STATIC);
    return sqlite3_step(statement);
}

bool EventDatabase::Execute(const char* sql) const
{
    return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Traces what stopped the batch and rolls back whatever of it was done.
bool EventDatabase::Abandon(const char* what) const
{
    TRACE("%s\n", what);
    // After a failed begin there is no transaction to undo. The result is false either way.
    Execute("rollback;");
    return false;
}

bool EventDatabase::WriteBatch(const std::deque<EventRecord>& records, uint32_t filter) const
{
    if (!Execute("begin;"))
        return Abandon("begin failed");
    Statement insert = Prepare(kInsert);
    if (!insert) {
        TRACE("%s: %s\n", ErrorMessage().c_str(), kInsert);
        return Abandon("insert failed");
    }
    for (const EventRecord& record : records) {
        if (!LevelAllowed(filter, record.level))
            continue;
        const int result = Insert(insert.get(), record);
        if (result == SQLITE_DONE)
            continue;
        TRACE("%s: %s\n", ErrorMessage().c_str(), kInsert);
        // A key clash with a stored row has SQLITE_CONSTRAINT in its low byte. Only that record is
        // dropped, and the loop goes on.
        if ((result & 0xff) != SQLITE_CONSTRAINT) {
            insert.reset();
            return Abandon("insert failed");
        }
    }
    // Finalizing the insert first leaves no prepared statement on the connection when the commit
    // runs.
    insert.reset();
    if (!Execute("commit;"))
        return Abandon("commit failed");
    return true;
}
