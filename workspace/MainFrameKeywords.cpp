/*
 * Maps each "Kelo.INI" keyword to a handler that reads or writes one main frame setting as text in
 * the request's buffer, and holds the parsers and formatters those handlers share. Lookups go
 * through FindMainFrameKeyword into kKeywords, whose handlers call the frame's getters and
 * setters. Host rectangles, logging options and language ids have their own text formats, which
 * are parsed here and also exported. Gets write into pValue, cut to REQUEST_TEXT_SIZE bytes, and
 * sets read pValue as a NUL-terminated string. A request whose operation or type does not match,
 * or whose pValue is null, gets FALSE from every handler.
 */
#include "MainFrameKeywords.h"

#include "CMainFrame.h"
#include "Decimal.h"
#include "basalt.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// The type and operation codes the handlers accept; any other code is answered with FALSE.
constexpr uint32_t TYPE_TEXT = 11;
constexpr uint32_t OP_GET = 1;
constexpr uint32_t OP_SET = 2;

char* Text(REQUESTITEM* request)
{
    return static_cast<char*>(request->pValue);
}

BOOL WriteText(REQUESTITEM* request, const std::string& value)
{
    // snprintf cuts the value to REQUEST_TEXT_SIZE - 1 characters plus the terminator, so a longer
    // value arrives shortened.
    snprintf(Text(request), REQUEST_TEXT_SIZE, "%s", value.c_str());
    return TRUE;
}

// Gets of the event log's values write only a value that differs from the caller's.
BOOL WriteChanged(REQUESTITEM* request, const std::string& value)
{
    // The buffer holds the caller's value on entry, so an unchanged value leaves it untouched and
    // returns FALSE, while WriteText always returns TRUE.
    if (value == Text(request))
        return FALSE;
    return WriteText(request, value);
}

bool IsTextRequest(REQUESTITEM* request, uint32_t operation)
{
    // A null pValue fails this test, so Text(r) is only used after a buffer is known to be there.
    return request->dwOperation == operation && request->dwType == TYPE_TEXT && request->pValue;
}

// A bound of the event log: decimal digits only, within an int; anything else is no value.
bool ReadBound(const char* text, int& value)
{
    // The range 0..INT_MAX keeps the narrowing to int below lossless.
    const std::optional<uint64_t> read = ReadDecimal(text, SettingDecimal(0, uint64_t(INT_MAX)));
    if (read)
        value = int(*read);
    return read.has_value();
}

// One of the window's coordinates: a minus sign at most, then digits, within an int.
bool ReadCoordinate(std::string_view text, int& value)
{
    // The minus sign is stripped and raises the upper bound by one, so "-2147483648" reads as
    // 2147483648 and becomes INT_MIN, while "2147483648" without a sign is out of range.
    const bool negative = !text.empty() && text.front() == '-';
    const std::optional<uint64_t> read =
        ReadDecimal(negative ? text.substr(1) : text, SettingDecimal(0, negative ? uint64_t(INT_MAX) + 1 : uint64_t(INT_MAX)));
    if (read)
        value = negative ? int(-int64_t(*read)) : int(*read);
    return read.has_value();
}

BOOL EventLoggerFile(REQUESTITEM* r, CMainFrame* frame)
{
    if (IsTextRequest(r, OP_GET))
        return WriteChanged(r, frame->GetEventLogFile());
    if (IsTextRequest(r, OP_SET)) {
        frame->SetEventLogFile(Text(r));
        return TRUE;
    }
    return FALSE;
}

BOOL EventLoggerFileSize(REQUESTITEM* r, CMainFrame* frame)
{
    int value = 0;
    // Gets answer the size in decimal; sets accept only text that ReadBound reads, and anything
    // else returns FALSE and leaves the frame unchanged.
    if (IsTextRequest(r, OP_GET))
        return WriteChanged(r, std::to_string(frame->GetEventLogFileSize()));
    if (IsTextRequest(r, OP_SET) && ReadBound(Text(r), value)) {
        frame->SetEventLogFileSize(value);
        return TRUE;
    }
    return FALSE;
}

BOOL EventLoggerFilter(REQUESTITEM* r, CMainFrame* frame)
{
    if (IsTextRequest(r, OP_GET))
        return WriteChanged(r, frame->GetEventLogFilter());
    if (IsTextRequest(r, OP_SET)) {
        frame->SetEventLogFilter(Text(r));
        return TRUE;
    }
    return FALSE;
}

BOOL EventLoggerJournal(REQUESTITEM* r, CMainFrame* frame)
{
    // Gets answer "1" or "0"; sets take only exactly "0" or "1", and anything else returns FALSE
    // without touching the setting.
    if (IsTextRequest(r, OP_GET))
        return WriteChanged(r, frame->GetEventLogJournal() ? "1" : "0");
    if (IsTextRequest(r, OP_SET)) {
        const std::string value = Text(r);
        if (value != "0" && value != "1")
            return FALSE;
        frame->SetEventLogJournal(value == "1");
        return TRUE;
    }
    return FALSE;
}

BOOL EventLoggerPeriod(REQUESTITEM* r, CMainFrame* frame)
{
    int value = 0;
    if (IsTextRequest(r, OP_GET))
        return WriteChanged(r, std::to_string(frame->GetEventLogPeriod()));
    if (IsTextRequest(r, OP_SET) && ReadBound(Text(r), value)) {
        frame->SetEventLogPeriod(value);
        return TRUE;
    }
    return FALSE;
}

BOOL Ftp(REQUESTITEM* r, CMainFrame* frame)
{
    // A get always returns TRUE here, because WriteText does not compare with the caller's value
    // the way the event log handlers do.
    if (IsTextRequest(r, OP_GET))
        return WriteText(r, frame->GetFtp() ? "1" : "0");
    if (IsTextRequest(r, OP_SET)) {
        // Only a leading '1' turns FTP on; any other text, including "" or "yes", turns it off.
        frame->SetFtp(Text(r)[0] == '1');
        return TRUE;
    }
    return FALSE;
}

BOOL HostRect(REQUESTITEM* r, CMainFrame* frame)
{
    // The raw text is passed to SetHostRect without being parsed here.
    if (IsTextRequest(r, OP_GET))
        return WriteText(r, frame->GetHostRectText());
    if (IsTextRequest(r, OP_SET)) {
        frame->SetHostRect(Text(r));
        return TRUE;
    }
    return FALSE;
}

BOOL Language(REQUESTITEM* r, CMainFrame* frame)
{
    if (IsTextRequest(r, OP_GET)) {
        char text[16];
        // The id is written in lowercase hex with a "0x" prefix, for example 0x407, which
        // ParseLanguage reads back.
        snprintf(text, sizeof text, "0x%x", unsigned(frame->GetLanguage()));
        return WriteText(r, text);
    }
    if (IsTextRequest(r, OP_SET)) {
        uint16_t language = 0;
        // Text that is not a hex number leaves the language unchanged, and the set still returns
        // TRUE.
        if (ParseLanguage(Text(r), language))
            frame->SetLanguage(language);
        return TRUE;
    }
    return FALSE;
}

BOOL LastLoadedProject(REQUESTITEM* r, CMainFrame* frame)
{
    if (IsTextRequest(r, OP_GET))
        return WriteText(r, frame->GetLastLoadedProject());
    if (IsTextRequest(r, OP_SET)) {
        frame->SetLastLoadedProject(Text(r));
        return TRUE;
    }
    return FALSE;
}

BOOL Logging(REQUESTITEM* r, CMainFrame* frame)
{
    // Gets list the set options by name, comma separated, in kLoggingNames order; sets change the
    // frame's flags in place through the pointer it returns.
    if (IsTextRequest(r, OP_GET))
        return WriteText(r, LoggingOptionsText(*frame->GetLoggingFlags()));
    if (IsTextRequest(r, OP_SET)) {
        ParseLoggingOptions(Text(r), *frame->GetLoggingFlags());
        return TRUE;
    }
    return FALSE;
}

BOOL ShowUserName(REQUESTITEM* r, CMainFrame* frame)
{
    if (IsTextRequest(r, OP_GET))
        return WriteText(r, frame->GetShowUserName() ? "1" : "0");
    if (IsTextRequest(r, OP_SET)) {
        // Only the first character is checked, so "1abc" turns the option on, while "" sees the
        // terminator and returns FALSE.
        char first = Text(r)[0];
        if (first != '0' && first != '1')
            return FALSE;
        frame->SetShowUserName(first == '1');
        return TRUE;
    }
    return FALSE;
}

// The console always runs; the value read is ignored.
BOOL Telnet(REQUESTITEM* r, CMainFrame*)
{
    // Gets always answer "1", and a set of any text succeeds without changing anything.
    if (IsTextRequest(r, OP_GET))
        return WriteText(r, "1");
    return IsTextRequest(r, OP_SET) ? TRUE : FALSE;
}

// Because of the placeholder row, a found keyword always has a row above 0, so 0 can mean not
// found. The null row ends the table. The rows in between stay in strcmp order, for example
// "eventlogger.file", then "eventlogger.filesize", then "eventlogger.filter".
const MAINFRAMEKEYWORD kKeywords[] = {
    {" ", nullptr, 0},
    {"eventlogger.file", EventLoggerFile, KW_SAVED},
    {"eventlogger.filesize", EventLoggerFileSize, KW_SAVED},
    {"eventlogger.filter", EventLoggerFilter, KW_SAVED},
    {"eventlogger.journal", EventLoggerJournal, KW_SAVED},
    {"eventlogger.period", EventLoggerPeriod, KW_SAVED},
    {"ftp", Ftp, KW_SAVED},
    {"hostrect", HostRect, KW_SAVED},
    {"language", Language, KW_SAVED},
    {"lastloadedproject", LastLoadedProject, KW_SAVED},
    {"logging", Logging, KW_SAVED},
    {"showusername", ShowUserName, KW_SAVED},
    {"telnet", Telnet, KW_SAVED},
    {nullptr, nullptr, 0},
};

struct LoggingName {
    const char* name;
    int bit;
};

// Options are matched on the first letter of their name only, so the four names must keep distinct
// first letters: u, o, p and a.
constexpr LoggingName kLoggingNames[] = {
    {"userchange", CMainFrame::LOG_USERCHANGE},
    {"online", CMainFrame::LOG_ONLINE},
    {"projectchange", CMainFrame::LOG_PROJECTCHANGE},
    {"applicationstart", CMainFrame::LOG_APPLICATIONSTART},
};

}  // namespace

const MAINFRAMEKEYWORD* MainFrameKeywords()
{
    return kKeywords;
}

int MainFrameKeywordCount()
{
    // With 14 rows, placeholder and terminator included, this returns 13.
    return int(std::size(kKeywords)) - 1;
}

int FindMainFrameKeyword(const char* keyword)
{
    // A null keyword skips the search and counts as not found; the trace then prints "" in its
    // place.
    int row = keyword ? FindKeywordRow(kKeywords, MainFrameKeywordCount(), keyword) : 0;
    if (!row)
        TRACE("MainFrameKeyword not found: %s\n", keyword ? keyword : "");
    return row;
}

bool ParseHostRect(const char* text, HOSTRECT& rect)
{
    if (!text)
        return false;
    // "x,y,wxh": each part read whole.
    const std::string_view all(text);
    // Each later search starts just past the previous separator, or at npos when that separator
    // was missing, so any missing separator leaves times at npos and returns false.
    const size_t first = all.find(',');
    const size_t second = all.find(',', first == all.npos ? all.npos : first + 1);
    const size_t times = all.find('x', second == all.npos ? all.npos : second + 1);
    if (times == all.npos)
        return false;
    HOSTRECT read;
    // Example: "-10,20,800x600" splits into "-10", "20", "800" and "600", while "10,20,800x600x1"
    // leaves "600x1" as the height, which does not read.
    if (!ReadCoordinate(all.substr(0, first), read.x) || !ReadCoordinate(all.substr(first + 1, second - first - 1), read.y) ||
        !ReadCoordinate(all.substr(second + 1, times - second - 1), read.width) ||
        !ReadCoordinate(all.substr(times + 1), read.height))
        return false;
    // rect is assigned only after all four parts read, so a failed parse leaves the caller's
    // rectangle unchanged.
    rect = read;
    return true;
}

HOSTRECT ClampHostRect(HOSTRECT rect, int screenWidth, int screenHeight)
{
    auto clamp = [](int value, int low, int high) { return value < low ? low : (value > high ? high : value); };
    // The position is clamped before the size because the size's upper bound depends on it.
    // Example on 1920 x 1080: x = 1900 becomes 1820, and the width is then held between 100 and
    // 1920 - 1820 = 100.
    rect.x = clamp(rect.x, 0, screenWidth - 100);
    rect.y = clamp(rect.y, 0, screenHeight - 100);
    rect.width = clamp(rect.width, 100, screenWidth - rect.x);
    rect.height = clamp(rect.height, 100, screenHeight - rect.y);
    return rect;
}

void ParseLoggingOptions(const char* text, uint32_t& options)
{
    for (const std::string& part : a_SplitString(text ? text : "", ',')) {
        if (part.empty())
            continue;
        // Only the first letter counts, with case folded: "Online" and "o" both set LOG_ONLINE, a
        // part such as "apple" sets LOG_APPLICATIONSTART, and unknown letters are ignored.
        char first = char(tolower(static_cast<unsigned char>(part[0])));
        for (const LoggingName& option : kLoggingNames)
            if (option.name[0] == first)
                setonebit(&options, option.bit, 1);
    }
}

std::string LoggingOptionsText(uint32_t options)
{
    std::string text;
    // Names follow the table order, not the order of the input, so online and userchange together
    // always give "userchange,online".
    for (const LoggingName& option : kLoggingNames) {
        if (!getonebit(&options, option.bit))
            continue;
        if (!text.empty())
            text += ',';
        text += option.name;
    }
    return text;
}

bool ParseLanguage(const char* text, uint16_t& language)
{
    if (!text)
        return false;
    const char* digits = text;
    // A "0x" or "0X" prefix is skipped, and at least one hex digit must follow; strtoul then stops
    // at the first non-hex character, so "1z" reads as 1.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits += 2;
    if (!isxdigit(static_cast<unsigned char>(*digits)))
        return false;
    // Only the low 16 bits are kept, so "0x10407" becomes 0x0407.
    language = uint16_t(strtoul(digits, nullptr, 16) & 0xFFFF);
    return true;
}
