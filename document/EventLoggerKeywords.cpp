// The event log's settings: they live in the main frame's logger and in "Kelo.INI", which is
// written again after every change.

#include "KeywordHandlers.h"

#include "CDocumentFrame.h"
#include "CDocumentHost.h"
#include "CEventLogger.h"
#include "RequestValues.h"
#include "basalt.h"

#include <cstring>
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

// A number of the logger (int or "%d" text, changed only); a set takes an int or decimal text
// and writes "Kelo.INI".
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
    else if (!ParseDecimal(TextOf(request), value))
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

}  // namespace keywords
