#include "EventExport.h"

#include "CEventLogger.h"
#include "EventDatabase.h"
#include "EventDatabaseVfs.h"
#include "TextFileLines.h"
#include "basalt.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The rows taken, in the order of the table's key, a chunk at a time: the first chunk, or (`after`)
// the one that goes on after the key of the last row written. The key's bound stands in for the
// range's start there, so that the key's index seeks to it.
std::string Select(bool after)
{
    return std::string("SELECT timestamp, msgid, device, detail, level, facility, userdata1, userdata2, userdata3 "
                       "FROM log_messages WHERE ") +
           (after ? "(timestamp, msgid, device, detail) > (?4, ?5, ?6, ?7) AND timestamp <= ?2 "
                  : "timestamp BETWEEN ?1 AND ?2 ") +
           "AND level BETWEEN 0 AND 31 AND ((1 << level) & ?3) != 0 ORDER BY timestamp, msgid, device, detail LIMIT ?8;";
}

struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// The times of one minute share their text up to the seconds and their offset: those are made
// once a minute, the seconds put in for each line.
class TimeText {
public:
    // "YYYY-MM-DDTHH:MM:SS+HH:MM", 25 characters.
    const char* Of(int64_t seconds)
    {
        const int64_t minute = seconds - ((seconds % 60) + 60) % 60;
        if (minute != m_minute) {
            m_minute = minute;
            const time_t at = time_t(minute);
            std::tm local{};
            localtime_r(&at, &local);
            const long offset = local.tm_gmtoff;
            const long magnitude = offset < 0 ? -offset : offset;
            snprintf(m_text, sizeof m_text, "%04d-%02d-%02dT%02d:%02d:00%c%02ld:%02ld", local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, offset < 0 ? '-' : '+',
                     magnitude / 3600, magnitude / 60 % 60);
        }
        const int second = int(seconds - minute);
        m_text[17] = char('0' + second / 10);
        m_text[18] = char('0' + second % 10);
        return m_text;
    }

private:
    int64_t m_minute = -1;
    char m_text[64] = {};
};

// Where a spreadsheet takes a cell for a formula (or, for a tab or a carriage return, strips
// what would show it): such a text gets an apostrophe in front.
bool LooksLikeFormula(const char* text, int size)
{
    return size > 0 && strchr("=+-@\t\r", text[0]) != nullptr;
}

// A text field, quoted when it holds a comma, a quote or a line break, its quotes doubled.
void PutText(std::string& out, const unsigned char* text, int size, bool raw)
{
    const char* begin = reinterpret_cast<const char*>(text);
    if (!begin || size == 0)
        return;
    const bool guarded = !raw && LooksLikeFormula(begin, size);
    if (!memchr(begin, '"', size) && !memchr(begin, ',', size) && !memchr(begin, '\n', size) &&
        !memchr(begin, '\r', size)) {
        if (guarded)
            out += '\'';
        out.append(begin, size_t(size));
        return;
    }
    out += '"';
    if (guarded)
        out += '\'';
    const char* end = begin + size;
    for (const char* quote; (quote = static_cast<const char*>(memchr(begin, '"', size_t(end - begin))));) {
        out.append(begin, size_t(quote + 1 - begin));
        out += '"';
        begin = quote + 1;
    }
    out.append(begin, size_t(end - begin));
    out += '"';
}

void PutTextColumn(std::string& out, sqlite3_stmt* row, int column, bool raw)
{
    const unsigned char* text = sqlite3_column_text(row, column);
    PutText(out, text, sqlite3_column_bytes(row, column), raw);
}

void PutNumber(std::string& out, sqlite3_stmt* row, int column)
{
    char digits[24];
    const int size = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(sqlite3_column_int64(row, column)));
    out.append(digits, size_t(size));
}

void PutRow(std::string& out, sqlite3_stmt* row, TimeText& times, bool raw)
{
    out += times.Of(sqlite3_column_int64(row, 0));
    out += ',';
    PutNumber(out, row, 1);
    out += ',';
    PutTextColumn(out, row, 2, raw);
    out += ',';
    PutTextColumn(out, row, 3, raw);
    out += ',';
    out += ExportLevelName(uint32_t(sqlite3_column_int64(row, 4)));
    out += ',';
    PutTextColumn(out, row, 5, raw);
    out += ',';
    PutNumber(out, row, 6);
    out += ',';
    PutNumber(out, row, 7);
    out += ',';
    PutTextColumn(out, row, 8, raw);
    out += "\r\n";
}

// The table's key of a row: where the next chunk goes on.
struct RowKey {
    int64_t timestamp = 0;
    int64_t msgid = 0;
    std::string device;
    std::string detail;

    void Take(sqlite3_stmt* row)
    {
        timestamp = sqlite3_column_int64(row, 0);
        msgid = sqlite3_column_int64(row, 1);
        Text(row, 2, device);
        Text(row, 3, detail);
    }
    static void Text(sqlite3_stmt* row, int column, std::string& text)
    {
        const unsigned char* value = sqlite3_column_text(row, column);
        text.assign(value ? reinterpret_cast<const char*>(value) : "", size_t(sqlite3_column_bytes(row, column)));
    }
    void Bind(sqlite3_stmt* select) const
    {
        sqlite3_bind_int64(select, 4, timestamp);
        sqlite3_bind_int64(select, 5, msgid);
        sqlite3_bind_text(select, 6, device.data(), int(device.size()), SQLITE_STATIC);
        sqlite3_bind_text(select, 7, detail.data(), int(detail.size()), SQLITE_STATIC);
    }
};

// Why the name `path` is not opened: a link, or anything else that is not a plain file, there.
// Empty for a plain file and for nothing there (the open says that).
std::string RefusedName(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    return path + (S_ISLNK(info.st_mode) ? " is a link: not opened" : " is not a plain file: not opened");
}

}  // namespace

const char* EventExport::Header()
{
    return "time,msgid,device,detail,level,facility,userdata1,userdata2,userdata3\r\n";
}

std::string EventExport::StationDatabase()
{
    std::string name;
    // Through the plain-file reader: a pipe or an endless file there never holds the export.
    TextFileLines settings;
    if (settings.Read(a_MakeFullPathName(nullptr, "Kelo.INI"))) {
        settings.ForEach([&name](std::string_view piece) {
            const std::string line(piece);
            std::string keyword;
            a_GetKeyword(line.c_str(), keyword);
            if (strcasecmp(keyword.c_str(), "eventlogger.file") == 0)
                a_GetParameter(line.c_str(), name);
        });
    }
    if (name.empty() || !CEventLogger::IsBelowProgramFolder(name))
        name = "Log\\event.log";
    return a_MakeFullPathName(nullptr, name.c_str());
}

bool EventExport::Open(const std::string& path, std::string& error, int busyTimeoutMs)
{
    m_db.reset();
    m_path = path;
    m_busyTimeoutMs = busyTimeoutMs;
    // The file layer refuses these too, but only as a file that can not be opened.
    error = RefusedName(path);
    if (!error.empty())
        return false;
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, EventDatabaseVfs::Get()->zName);
    m_db.reset(db);
    if (result != SQLITE_OK) {
        error = "can not open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
        m_db.reset();
        return false;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return true;
}

std::string EventExport::Failure(int code) const
{
    if (!m_db)
        return m_path + ": not open";
    if (sqlite3_extended_errcode(m_db.get()) == SQLITE_READONLY_ROLLBACK)
        return m_path + " was not closed cleanly: start the station once, or open it with sqlite3 as its owner";
    if ((code & 0xff) == SQLITE_BUSY)
        return m_path + " is locked by another connection writing it (the station's writer or its purge); waited " +
               std::to_string(m_busyTimeoutMs) + " ms for the lock";
    return m_path + ": " + sqlite3_errmsg(m_db.get());
}

bool EventExport::Write(const EventExportQuery& query, std::FILE* out, std::string& error) const
{
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* after = nullptr;
    int prepared = m_db ? sqlite3_prepare_v2(m_db.get(), Select(false).c_str(), -1, &first, nullptr) : SQLITE_MISUSE;
    const Statement firstOwner(first);
    if (prepared == SQLITE_OK)
        prepared = sqlite3_prepare_v2(m_db.get(), Select(true).c_str(), -1, &after, nullptr);
    const Statement afterOwner(after);
    if (prepared != SQLITE_OK) {
        error = Failure(prepared);
        return false;
    }
    fputs(Header(), out);
    TimeText times;
    RowKey key;
    std::string chunk;
    for (sqlite3_stmt* select = first;; select = after) {
        sqlite3_bind_int64(select, 1, query.from);
        sqlite3_bind_int64(select, 2, query.to);
        sqlite3_bind_int64(select, 3, query.levels);
        sqlite3_bind_int64(select, 8, CHUNK_ROWS);
        if (select == after)
            key.Bind(select);
        int rows = 0;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(select)) == SQLITE_ROW) {
            PutRow(chunk, select, times, query.raw);
            if (++rows == CHUNK_ROWS)
                key.Take(select);
        }
        // The read lock goes before the chunk is written: a reader that stops reading holds none.
        sqlite3_reset(select);
        if (step != SQLITE_DONE) {
            error = Failure(step);
            return false;
        }
        fwrite(chunk.data(), 1, chunk.size(), out);
        chunk.clear();
        if (rows < CHUNK_ROWS)
            break;
    }
    if (fflush(out) != 0 || ferror(out)) {
        error = std::string("the output can not be written: ") + strerror(errno);
        return false;
    }
    return true;
}
