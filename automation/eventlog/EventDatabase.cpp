#include "EventDatabase.h"

#include "EventDatabaseVfs.h"
#include "PlainFile.h"
#include "basalt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const char* const kColumns[] = {
    "timestamp INTEGER", "msgid INTEGER",     "device TEXT",       "detail TEXT",    "level INTEGER",
    "facility TEXT",     "userdata1 INTEGER", "userdata2 INTEGER", "userdata3 TEXT",
};
static_assert(std::size(kColumns) == 9, "one definition per column of EventRecord");

const char kTableCheck[] = "SELECT * FROM SQLITE_MASTER WHERE name = 'log_messages';";
const char kInsert[] =
    "INSERT INTO log_messages (timestamp, msgid, device, detail, level, facility, userdata1, userdata2, "
    "userdata3) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);";

// The age bound goes by the rows' dates, the size bound by the order they were written in.
const char kDeleteOlder[] =
    "DELETE FROM log_messages WHERE rowid IN (SELECT rowid FROM log_messages WHERE timestamp < ?1 "
    "ORDER BY timestamp LIMIT ?2);";
const char kDeleteFirstWritten[] =
    "DELETE FROM log_messages WHERE rowid IN (SELECT rowid FROM log_messages ORDER BY rowid LIMIT ?2);";
const char kCountAhead[] = "SELECT count(*) FROM log_messages WHERE timestamp > ?1;";

constexpr int64_t kSecondsPerDay = 86400;

// A size purge goes down to a twentieth below the bound.
constexpr uint64_t kSizeRoomDivisor = 20;

constexpr int64_t kIncrementalVacuum = 2;
// Pages given back per transaction, so that new events wait for no more than a few megabytes.
const char kVacuumStep[] = "PRAGMA incremental_vacuum(1000);";

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

uint64_t FreeBytes(const std::string& folder)
{
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 ? uint64_t(info.f_bavail) * info.f_frsize : 0;
}

// The compacted copy is synced in parts of this size; a stop is seen between two.
constexpr off_t kSyncBytes = 8 << 20;

// Removes what a killed compaction left at `path` when it is a plain file.
void RemoveLeftover(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(path.c_str());
}

uint64_t FileBytes(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

uint64_t JournalBytes(const std::string& path)
{
    return FileBytes(path + "-journal") + FileBytes(path + "-wal");
}

// The copy's file, made empty before the vacuum writes it, with the database's owner, group and
// permission bits, so that the rename that puts it in place changes none of them.
UniqueFd MakeCopyFile(const std::string& copy, const struct stat& original)
{
    UniqueFd fd = OpenPlainFile(copy.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    const bool made = fd.IsOpen();
    if (made && ::fchown(fd.Get(), original.st_uid, original.st_gid) == 0 &&
        ::fchmod(fd.Get(), original.st_mode & 07777) == 0)
        return fd;
    TRACE("event log: no copy to compact the database into at %s (%s): not compacted, its free pages are "
          "reused\n", copy.c_str(), strerror(errno));
    fd.Reset();
    if (made)
        ::unlink(copy.c_str());
    return fd;
}

// Syncs the file open on `fd` part by part, asking `stopRequested` between two parts, then its
// size and the rest: SQLITE_OK, SQLITE_INTERRUPT when stopped, SQLITE_IOERR when a sync failed.
int SyncInParts(int fd, const std::function<bool()>& stopRequested)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return SQLITE_IOERR;
    for (off_t at = 0; at < info.st_size; at += kSyncBytes) {
        if (stopRequested && stopRequested())
            return SQLITE_INTERRUPT;
        if (::sync_file_range(fd, at, kSyncBytes,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            return SQLITE_IOERR;
    }
    return ::fsync(fd) == 0 ? SQLITE_OK : SQLITE_IOERR;
}

// The folder is opened by name: O_DIRECTORY refuses anything else (a pipe, a device, a file)
// before any wait, and an fsync is all that is done with it.
void SyncFolder(const std::string& folder)
{
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

}  // namespace

bool EventDatabase::LevelAllowed(uint32_t filter, uint32_t level)
{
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
    database.m_busyTimeoutMs = busyTimeoutMs;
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
    if (m_db && sqlite3_errcode(m_db.get()) == (code & 0xff))
        return sqlite3_errmsg(m_db.get());
    return sqlite3_errstr(code);
}

std::string EventDatabase::CreateTableStatement()
{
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
    // Set while the file is empty, before its first table: pages that purges free go back to the
    // file system.
    if (m_db && Pragma("page_count") == 0)
        Execute("PRAGMA auto_vacuum = INCREMENTAL;");
    return m_db && sqlite3_exec(m_db.get(), CreateTableStatement().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool EventDatabase::IsReadOnly() const
{
    return !m_db || sqlite3_db_readonly(m_db.get(), "main") != 0;
}

int EventDatabase::PrepareTable() const
{
    const int table = HasTable();
    if (table < 0 || (table == 0 && !CreateTable()))
        return m_db ? sqlite3_errcode(m_db.get()) : SQLITE_CANTOPEN;
    return IsReadOnly() ? SQLITE_READONLY : SQLITE_OK;
}

int EventDatabase::Insert(sqlite3_stmt* statement, const EventRecord& record) const
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    sqlite3_bind_int64(statement, 1, record.timestamp);
    sqlite3_bind_int64(statement, 2, record.msgid);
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
    Execute("rollback;");
    return false;
}

bool EventDatabase::WriteBatch(const std::deque<EventRecord>& records, uint32_t filter, std::vector<size_t>* kept) const
{
    if (kept)
        kept->clear();
    if (!Execute("begin;"))
        return Abandon("begin failed");
    Statement insert = Prepare(kInsert);
    if (!insert) {
        TRACE("%s: %s\n", ErrorMessage().c_str(), kInsert);
        return Abandon("insert failed");
    }
    for (size_t at = 0; at < records.size(); ++at) {
        const EventRecord& record = records[at];
        if (!LevelAllowed(filter, record.level))
            continue;
        const int result = Insert(insert.get(), record);
        if (result == SQLITE_DONE) {
            if (kept)
                kept->push_back(at);
            continue;
        }
        TRACE("%s: %s\n", ErrorMessage().c_str(), kInsert);
        if ((result & 0xff) != SQLITE_CONSTRAINT) {
            insert.reset();
            return Abandon("insert failed");
        }
    }
    insert.reset();
    if (!Execute("commit;")) {
        if (kept)
            kept->clear();
        return Abandon("commit failed");
    }
    return true;
}

int64_t EventDatabase::Pragma(const char* name) const
{
    const std::string sql = std::string("PRAGMA ") + name + ";";
    Statement statement = Prepare(sql.c_str());
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
}

uint64_t EventDatabase::FilesSize(const std::string& path)
{
    return FileBytes(path) + JournalBytes(path);
}

std::string EventDatabase::FilePath() const
{
    const char* file = m_db ? sqlite3_db_filename(m_db.get(), "main") : nullptr;
    return file ? file : "";
}

uint64_t EventDatabase::UsedSize() const
{
    if (!m_db)
        return 0;
    const int64_t pages = Pragma("page_count") - Pragma("freelist_count");
    return uint64_t(pages > 0 ? pages : 0) * uint64_t(Pragma("page_size")) + JournalBytes(FilePath());
}

uint64_t EventDatabase::EmptySize() const
{
    // The same table made in memory, with this file's page size.
    EventDatabase empty;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(":memory:", &db);
    empty.m_db.reset(db);
    if (opened != SQLITE_OK || !empty.Execute(("PRAGMA page_size = " + std::to_string(Pragma("page_size")) + ";").c_str()) ||
        !empty.CreateTable())
        return 0;
    return uint64_t(empty.Pragma("page_count")) * uint64_t(empty.Pragma("page_size"));
}

bool EventDatabase::HasRows() const
{
    Statement any = Prepare("SELECT 1 FROM log_messages LIMIT 1;");
    return any && sqlite3_step(any.get()) == SQLITE_ROW;
}

int64_t EventDatabase::DeleteRows(const char* sql, std::optional<int64_t> before, int limit) const
{
    if (!Execute("begin;")) {
        Abandon("purge: begin failed");
        return -1;
    }
    Statement remove = Prepare(sql);
    if (!remove) {
        TRACE("%s: %s\n", ErrorMessage().c_str(), sql);
        Abandon("purge failed");
        return -1;
    }
    if (before)
        sqlite3_bind_int64(remove.get(), 1, *before);
    sqlite3_bind_int64(remove.get(), 2, limit);
    if (sqlite3_step(remove.get()) != SQLITE_DONE) {
        TRACE("%s: %s\n", ErrorMessage().c_str(), sql);
        remove.reset();
        Abandon("purge failed");
        return -1;
    }
    remove.reset();
    const int64_t deleted = sqlite3_changes64(m_db.get());
    if (!Execute("commit;")) {
        Abandon("purge: commit failed");
        return -1;
    }
    return deleted;
}

void EventDatabase::TraceRowsAhead(int64_t now) const
{
    Statement count = Prepare(kCountAhead);
    if (!count)
        return;
    sqlite3_bind_int64(count.get(), 1, now + kSecondsPerDay);
    const int64_t ahead = sqlite3_step(count.get()) == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0) : 0;
    if (ahead > 0)
        TRACE("event log purge: %lld events are dated ahead of the clock\n", (long long)ahead);
}

int EventDatabase::RowsAbove(uint64_t size) const
{
    // The rows' share of the files beyond the size, rounded up: a step never takes rows that fit.
    const uint64_t used = UsedSize();
    Statement count = Prepare("SELECT count(*) FROM log_messages;");
    const int64_t rows = count && sqlite3_step(count.get()) == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0) : 0;
    if (used <= size || rows <= 0)
        return 1;
    const long double share = (long double)(used - size) / (long double)used;
    return int(std::clamp<int64_t>(int64_t(std::ceil(share * (long double)rows)), 1, INT_MAX));
}

EventDatabase::PurgeOutcome EventDatabase::Purge(const Bounds& bounds, int64_t now, int rowsPerTransaction,
                                                 const std::function<bool()>& goOn,
                                                 const std::function<bool()>& stopRequested)
{
    PurgeOutcome outcome;
    outcome.sizeBefore = UsedSize();
    TraceRowsAhead(now);
    const int limit = rowsPerTransaction > 0 ? rowsPerTransaction : 1;
    // Each pass deletes one bounded transaction, first by age, then by size.
    const int64_t ageLimit = bounds.periodDays ? now - int64_t(bounds.periodDays) * kSecondsPerDay : 0;
    bool stopped = false;
    const auto handOver = [&] {
        stopped = goOn && !goOn();
        return !stopped;
    };
    const auto step = [&](const char* sql, std::optional<int64_t> before, int most) {
        const int64_t deleted = DeleteRows(sql, before, most);
        outcome.ok = deleted >= 0;
        outcome.rowsDeleted += deleted > 0 ? deleted : 0;
        return handOver() && deleted > 0;
    };
    while (ageLimit > 0 && step(kDeleteOlder, ageLimit, limit)) {
    }
    // Past the size, the purge leaves some room below it, so that it does not come back with every batch.
    const uint64_t target = bounds.fileSize - bounds.fileSize / kSizeRoomDivisor;
    const bool overSize = outcome.ok && !stopped && IsOverSize(bounds);
    while (overSize && outcome.ok && !stopped && UsedSize() > target &&
           step(kDeleteFirstWritten, std::nullopt, std::min(limit, RowsAbove(target)))) {
    }
    // A purge that a stop or a failure ended leaves the pages for the next one.
    const bool finished = outcome.ok && !stopped;
    if (finished && outcome.rowsDeleted > 0)
        GiveBackFreePages(handOver);
    if (finished && !stopped)
        Compact(stopRequested);
    outcome.sizeAfter = UsedSize();
    TRACE("event log purge: %lld rows deleted, %llu bytes before, %llu bytes after%s\n",
          (long long)outcome.rowsDeleted, (unsigned long long)outcome.sizeBefore,
          (unsigned long long)outcome.sizeAfter, outcome.ok ? (stopped ? " (to be finished later)" : "") : " (stopped by a failure)");
    return outcome;
}

bool EventDatabase::IsIncremental() const
{
    return Pragma("auto_vacuum") == kIncrementalVacuum;
}

void EventDatabase::GiveBackFreePages(const std::function<bool()>& goOn) const
{
    if (!IsIncremental())
        return;
    while (Pragma("freelist_count") > 0 && Execute(kVacuumStep) && goOn()) {
    }
}

bool EventDatabase::HasRoomToCompact(uint64_t kept) const
{
    // The copy of what is kept, beside the database; nothing goes to the temporary folder.
    const std::string folder = FolderOf(FilePath());
    return (m_freeSpace ? m_freeSpace(folder) : FreeBytes(folder)) >= kept;
}

int EventDatabase::WriteCompactCopy(const std::string& copy, const std::function<bool()>& stopRequested) const
{
    // Asked every few thousand steps of the vacuum; a true interrupts it.
    struct Asker {
        const std::function<bool()>* stop;
        static int Ask(void* self) { return (*static_cast<Asker*>(self)->stop)() ? 1 : 0; }
    } asker{&stopRequested};
    if (stopRequested)
        sqlite3_progress_handler(m_db.get(), 10000, &Asker::Ask, &asker);
    // The copy is made with the incremental vacuum the database is set to.
    int code = Execute("PRAGMA auto_vacuum = INCREMENTAL;") ? SQLITE_OK : sqlite3_errcode(m_db.get());
    if (code == SQLITE_OK) {
        Statement vacuum = Prepare("VACUUM INTO ?1;");
        if (vacuum)
            sqlite3_bind_text(vacuum.get(), 1, copy.c_str(), int(copy.size()), SQLITE_STATIC);
        code = vacuum && sqlite3_step(vacuum.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(m_db.get());
    }
    sqlite3_progress_handler(m_db.get(), 0, nullptr, nullptr);
    return code;
}

int EventDatabase::PutInPlace(const std::string& copy, const std::string& path, int64_t version)
{
    // Under the write lock, and only when no other connection wrote since the copy was begun: the
    // rename loses nothing.
    if (!Execute("BEGIN IMMEDIATE;"))
        return sqlite3_errcode(m_db.get());
    if (Pragma("data_version") != version) {
        Execute("ROLLBACK;");
        TRACE("event log: another connection wrote while the copy was made; the copy is not put in place\n");
        return SQLITE_BUSY;
    }
    const bool renamed = ::rename(copy.c_str(), path.c_str()) == 0;
    const int error = errno;
    Execute("ROLLBACK;");
    if (!renamed) {
        TRACE("event log: %s can not be put in place: %s\n", copy.c_str(), strerror(error));
        return SQLITE_CANTOPEN;
    }
    SyncFolder(FolderOf(path));
    // This connection still reads the file that was replaced: it opens the database again.
    int result = SQLITE_OK;
    m_db = Open(path, result, m_busyTimeoutMs).m_db;
    return result;
}

void EventDatabase::Compact(const std::function<bool()>& stopRequested)
{
    if (!m_db || IsIncremental())
        return;
    const std::string path = FilePath();
    struct stat original {};
    if (::stat(path.c_str(), &original) != 0)
        return;
    const uint64_t kept = UsedSize();
    if (!HasRoomToCompact(kept)) {
        TRACE("event log: too little free space to compact the database, its free pages are reused\n");
        return;
    }
    // A vacuum into a copy beside the database, synced, then renamed over it: every part ends at a
    // stop or takes no time, where a vacuum in place, or a copy written back, has to write or roll
    // back the whole file first. A kill at any moment leaves the database or its copy whole in place.
    const std::string copy = path + "-compact";
    RemoveLeftover(copy);
    const UniqueFd file = MakeCopyFile(copy, original);
    if (!file.IsOpen())
        return;
    TRACE("event log: compacting the database once (%llu bytes kept)\n", static_cast<unsigned long long>(kept));
    const int64_t version = Pragma("data_version");
    int code = WriteCompactCopy(copy, stopRequested);
    if (code == SQLITE_OK) {
        TRACE("event log: compacted copy written (%llu bytes), syncing it\n", (unsigned long long)FileBytes(copy));
        code = SyncInParts(file.Get(), stopRequested);
    }
    if (code == SQLITE_OK)
        code = PutInPlace(copy, path, version);
    RemoveLeftover(copy);
    if (code == SQLITE_OK)
        TRACE("event log: database compacted once; from now on it gives back free pages as it goes\n");
    else if (code == SQLITE_INTERRUPT)
        TRACE("event log: compacting stopped; a later purge compacts the database\n");
    else
        TRACE("event log: compacting failed: %s\n", sqlite3_errstr(code));
}
