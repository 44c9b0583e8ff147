// The event log's settings: they live in the main frame's logger and in "Kelo.INI", which is
// written again after every change.

#include "KeywordHandlers.h"

#include "CDocumentFrame.h"
#include "CDocumentHost.h"
#include "CEventLogger.h"
#include "Decimal.h"
#include "LogEventLine.h"
#include "RequestValues.h"
#include "basalt.h"

#include <climits>
#include <cstring>
#include <optional>
#include <ctime>
#include <string>

namespace keywords {

namespace {

// A text get that answers only a change.
BOOL WriteTextIfChanged(char* text, const std::string& current)
{
    if (current == text)
        return 0;
    return WriteText(text, current.c_str());
}

// A number of the logger (int or "%d" text, changed only); a set takes an int from 0 or decimal
// digits within an int, as Kelo.INI's line does, and writes "Kelo.INI".
template <int (CEventLogger::*Get)() const, void (CEventLogger::*Set)(int)>
BOOL LoggerNumber(REQUESTITEM* request, CDocumentHost* root)
{
    CDocumentFrame* frame = FrameOf(root);
    if (!frame || (!IntOf(request) && !TextOf(request)))
        return 0;
    CEventLogger& logger = *frame->GetEventLogger();
    if (request->dwOperation == REQ_GET)
        return WriteNumberIfChanged(request, (logger.*Get)());
    if (request->dwOperation != REQ_SET)
        return 0;
    int value = 0;
    if (int* number = IntOf(request))
        value = *number;
    else if (const std::optional<uint64_t> read = ReadDecimal(TextOf(request), SettingDecimal(0, uint64_t(INT_MAX))))
        value = int(*read);
    else
        return 0;
    if (value < 0)
        return 0;
    (logger.*Set)(value);
    frame->SaveSettings();
    return 1;
}

}  // namespace

BOOL EventLoggerFile(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    CDocumentFrame* frame = FrameOf(root);
    if (!frame || !text)
        return 0;
    CEventLogger& logger = *frame->GetEventLogger();
    if (request->dwOperation == REQ_GET)
        return WriteTextIfChanged(text, logger.GetRelativeFileName());
    if (request->dwOperation != REQ_SET)
        return 0;
    if (*text && !CEventLogger::IsBelowProgramFolder(text)) {
        EDITTRACE(root->m_hTraceWnd, "eventlogger.file: %s is not below the program folder", text);
        return 0;
    }
    logger.SetFile(text);
    if (const std::string notice = logger.GetFallbackNotice(); !notice.empty())
        EDITTRACE(root->m_hTraceWnd, "%s", notice.c_str());
    root->m_hDatabase = logger.GetDatabase();
    frame->SaveSettings();
    return 1;
}

BOOL EventLoggerFileSize(REQUESTITEM* request, CDocumentHost* root)
{
    return LoggerNumber<&CEventLogger::GetFileSize, &CEventLogger::SetFileSize>(request, root);
}

BOOL EventLoggerFilter(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    CDocumentFrame* frame = FrameOf(root);
    if (!frame || !text)
        return 0;
    CEventLogger& logger = *frame->GetEventLogger();
    if (request->dwOperation == REQ_GET)
        return WriteTextIfChanged(text, logger.GetFilterText());
    if (request->dwOperation != REQ_SET)
        return 0;
    logger.SetFilterText(text);
    frame->SaveSettings();
    return 1;
}

BOOL EventLoggerPeriod(REQUESTITEM* request, CDocumentHost* root)
{
    return LoggerNumber<&CEventLogger::GetPeriod, &CEventLogger::SetPeriod>(request, root);
}

// An entry of a console line's, a macro's or a menu line's own, under facility "user"; the
// logger's level filter applies as to every event.
BOOL LogEvent(REQUESTITEM* request, CDocumentHost* root)
{
    constexpr int USER_ENTRY_MESSAGE = 100;
    char* text = TextOf(request);
    if (request->dwOperation != REQ_SET || !text || !root->m_pfnLog)
        return 0;
    const std::optional<LogEventLine> entry = LogEventLine::Parse(text);
    if (!entry) {
        EDITTRACE(root->m_hTraceWnd, "logevent: %s is not <level>,<text>", text);
        return 0;
    }
    root->m_pfnLog(long(time(nullptr)), USER_ENTRY_MESSAGE, "Application", entry->text.c_str(), int(entry->level),
                   "user", 0, 0, "");
    return 1;
}

}  // namespace keywords
