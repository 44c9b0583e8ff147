/*
 * Exports events to CSV. Open makes a read-only connection through the plain-file VFS. Write
 * prepares one SELECT filtered by time range and level bits, then writes the header and one line
 * per row through PutRow. TimeText formats each timestamp and PutText quotes each text field.
 * StationDatabase picks the file from the program's settings.
 */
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

namespace {

// Levels outside 0 to 31 are excluded before the shift, so ?3 works as a 32-bit level mask.
// BETWEEN includes both ends of the time range.
const char kSelect[] =
    "SELECT timestamp, msgid, device, detail, level, facility, userdata1, userdata2, userdata3 "
    "FROM log_messages WHERE timestamp BETWEEN ?1 AND ?2 AND level BETWEEN 0 AND 31 "
    "AND ((1 << level) & ?3) != 0 ORDER BY timestamp;";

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
        // This floors to the minute, negative times included. For -1: ((-1 % 60) + 60) % 60 = 59,
        // so minute = -60.
        const int64_t minute = seconds - ((seconds % 60) + 60) % 60;
        // Date, time and offset are formatted again only when a row falls in a new minute. Rows in
        // time order mostly reuse the text.
        if (minute != m_minute) {
            m_minute = minute;
            const time_t at = time_t(minute);
            std::tm local{};
            localtime_r(&at, &local);
            // tm_gmtoff is seconds east of UTC. Example: -12600 prints as -03:30, since 12600/3600
            // = 3 and 12600/60 % 60 = 30.
            const long offset = local.tm_gmtoff;
            const long magnitude = offset < 0 ? -offset : offset;
            snprintf(m_text, sizeof m_text, "%04d-%02d-%02dT%02d:%02d:00%c%02ld:%02ld", local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, offset < 0 ? '-' : '+',
                     magnitude / 3600, magnitude / 60 % 60);
        }
        // A value from 0 to 59 goes into indexes 17 and 18, the "00" seconds that the format
        // wrote.
        const int second = int(seconds - minute);
        m_text[17] = char('0' + second / 10);
        m_text[18] = char('0' + second % 10);
        return m_text;
    }

private:
    // -1 is no multiple of 60, so the first call always formats.
    int64_t m_minute = -1;
    char m_text[64] = {};
};

// A text field, quoted when it holds a comma, a quote or a line break, its quotes doubled.
void PutText(std::FILE* out, const unsigned char* text, int size)
{
    const char* begin = reinterpret_cast<const char*>(text);
    // A NULL or empty text writes nothing, which leaves an empty field between the commas.
    if (!begin || size == 0)
        return;
    if (!memchr(begin, '"', size) && !memchr(begin, ',', size) && !memchr(begin, '\n', size) &&
        !memchr(begin, '\r', size)) {
        fwrite(begin, 1, size_t(size), out);
        return;
    }
    fputc('"', out);
    const char* end = begin + size;
    // Each quote is written followed by a second one, so a"b becomes "a""b".
    for (const char* quote; (quote = static_cast<const char*>(memchr(begin, '"', size_t(end - begin))));) {
        fwrite(begin, 1, size_t(quote + 1 - begin), out);
        fputc('"', out);
        begin = quote + 1;
    }
    fwrite(begin, 1, size_t(end - begin), out);
    fputc('"', out);
}

void PutTextColumn(std::FILE* out, sqlite3_stmt* row, int column)
{
    // The text is fetched before the byte count, so the count matches the text form of the value.
    const unsigned char* text = sqlite3_column_text(row, column);
    PutText(out, text, sqlite3_column_bytes(row, column));
}

void PutRow(std::FILE* out, sqlite3_stmt* row, TimeText& times)
{
    // The columns are read by index in the order kSelect lists them.
    fputs(times.Of(sqlite3_column_int64(row, 0)), out);
    fprintf(out, ",%lld,", static_cast<long long>(sqlite3_column_int64(row, 1)));
    PutTextColumn(out, row, 2);
    fputc(',', out);
    PutTextColumn(out, row, 3);
    fputc(',', out);
    const std::string level = ExportLevelName(uint32_t(sqlite3_column_int64(row, 4)));
    fputs(level.c_str(), out);
    fputc(',', out);
    PutTextColumn(out, row, 5);
    fprintf(out, ",%lld,%lld,", static_cast<long long>(sqlite3_column_int64(row, 6)),
            static_cast<long long>(sqlite3_column_int64(row, 7)));
    PutTextColumn(out, row, 8);
    fputs("\r\n", out);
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
    // If the file is missing or the key is absent, name stays empty and the default below is used.
    if (settings.Read(a_MakeFullPathName(nullptr, "Kelo.INI"))) {
        settings.ForEach([&name](std::string_view piece) {
            const std::string line(piece);
            std::string keyword;
            a_GetKeyword(line.c_str(), keyword);
            if (strcasecmp(keyword.c_str(), "eventlogger.file") == 0)
                a_GetParameter(line.c_str(), name);
        });
    }
    // A name that IsBelowProgramFolder rejects is replaced by the default file.
    if (name.empty() || !CEventLogger::IsBelowProgramFolder(name))
        name = "Log\\event.log";
    return a_MakeFullPathName(nullptr, name.c_str());
}

bool EventExport::Open(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file fails instead of being made.
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, EventDatabaseVfs::Get()->zName);
    m_db.reset(db);
    m_path = path;
    if (result != SQLITE_OK) {
        // A handle returned with the failure carries its own message. Otherwise the text of the
        // code is used.
        error = "can not open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
        m_db.reset();
        return false;
    }
    // A read waits up to the timeout while a writer holds a lock, instead of failing at once.
    sqlite3_busy_timeout(db, EventDatabase::DEFAULT_BUSY_TIMEOUT);
    return true;
}

bool EventExport::Write(const EventExportQuery& query, std::FILE* out, std::string& error) const
{
    sqlite3_stmt* prepared = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db.get(), kSelect, -1, &prepared, nullptr) != SQLITE_OK) {
        error = m_path + ": " + (m_db ? sqlite3_errmsg(m_db.get()) : "not open");
        sqlite3_finalize(prepared);
        return false;
    }
    // From here on, the statement is finalized on every return.
    const Statement select(prepared);
    sqlite3_bind_int64(prepared, 1, query.from);
    sqlite3_bind_int64(prepared, 2, query.to);
    sqlite3_bind_int64(prepared, 3, query.levels);
    // The header is written before any row, so an empty range still gives a header line.
    fputs(Header(), out);
    TimeText times;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW)
        PutRow(out, prepared, times);
    // Anything but DONE means reading stopped part way. The rows before that point are already in
    // the output.
    if (step != SQLITE_DONE) {
        error = m_path + ": " + sqlite3_errmsg(m_db.get());
        return false;
    }
    // fflush pushes the buffered rows out so a write failure shows here. ferror also catches
    // earlier failed writes.
    if (fflush(out) != 0 || ferror(out)) {
        error = std::string("the output can not be written: ") + strerror(errno);
        return false;
    }
    return true;
}
