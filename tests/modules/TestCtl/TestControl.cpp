/*
 * Implements the TESTCTL object around a table that maps each row to a static handler; loading,
 * saving and requests all go through that table. OnLoad turns a keyword=value line into a text
 * REQ_SET on the row FindRow gives. OnSave issues a text REQ_GET for each KW_SAVED row. OnMessage
 * either finds a row or dispatches a request to it. TextValue serves the two writable strings and
 * CounterValue the three counts; CounterValue only answers reads, so any write to a count fails.
 */
#include "TestControl.h"

#include <cstdio>
#include <cstring>

namespace {

// A read copies the string, cut to REQUEST_TEXT_SIZE - 1 characters. A write takes at most that
// many characters, even when the buffer is not terminated.
BOOL TextValue(REQUESTITEM* request, std::string& value, bool writable)
{
    if (request->dwType != TYPE_TEXT || !request->pValue)
        return FALSE;
    char* buffer = static_cast<char*>(request->pValue);
    if (request->dwOperation == REQ_GET) {
        snprintf(buffer, REQUEST_TEXT_SIZE, "%s", value.c_str());
        return TRUE;
    }
    if (request->dwOperation == REQ_SET && writable) {
        value.assign(buffer, strnlen(buffer, REQUEST_TEXT_SIZE - 1));
        return TRUE;
    }
    return FALSE;
}

BOOL CounterValue(REQUESTITEM* request, int value)
{
    if (request->dwOperation != REQ_GET || !request->pValue)
        return FALSE;
    if (request->dwType == TYPE_INT) {
        *static_cast<int*>(request->pValue) = value;
        return TRUE;
    }
    if (request->dwType == TYPE_TEXT) {
        snprintf(static_cast<char*>(request->pValue), REQUEST_TEXT_SIZE, "%d", value);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Row 0 is a placeholder and the null row ends the table; FindRow, RowCount and OnSave rely on
// both. With five keywords RowCount gives 6, which is the terminator's row.
const KEYWORDENTRY_T<TestControl> TestControl::s_keywords[] = {
    {" ", nullptr, 0},
    {"gain", &TestControl::Gain, KW_SAVED},
    {"text", &TestControl::Text, KW_SAVED},
    {"loadcount", &TestControl::LoadCount, KW_INFO},
    {"timercount", &TestControl::TimerCount, KW_INFO},
    {"clickcount", &TestControl::ClickCount, KW_INFO},
    {nullptr, nullptr, 0},
};

BOOL TestControl::Gain(REQUESTITEM* request, TestControl* control) { return TextValue(request, control->m_gain, true); }
BOOL TestControl::Text(REQUESTITEM* request, TestControl* control) { return TextValue(request, control->m_text, true); }
BOOL TestControl::LoadCount(REQUESTITEM* request, TestControl* control)
{
    return CounterValue(request, control->m_loadCount);
}
BOOL TestControl::TimerCount(REQUESTITEM* request, TestControl* control)
{
    return CounterValue(request, control->m_timerCount);
}

BOOL TestControl::ClickCount(REQUESTITEM* request, TestControl* control)
{
    return CounterValue(request, control->m_clickCount);
}

uint32_t TestControl::RowCount() { return sizeof(s_keywords) / sizeof(s_keywords[0]) - 1; }

uint32_t TestControl::FindRow(const char* keyword)
{
    uint32_t row = 1;
    // A null keyword matches nothing and walks on to the terminator.
    while (s_keywords[row].keyword && (!keyword || strcmp(s_keywords[row].keyword, keyword) != 0))
        ++row;
    if (!s_keywords[row].keyword)
        TRACE("TestCtl Keyword not found: %s\n", keyword ? keyword : "");
    return row;
}

long TestControl::OnLoad(UINT code, long line)
{
    // Counted for every call, including lines that fail.
    ++m_loadCount;
    const char* text = reinterpret_cast<const char*>(line);
    std::string keyword, value;
    if (!text || !a_GetKeyword(text, keyword))
        return 0;
    a_GetParameter(text, value);
    uint32_t row = FindRow(keyword.c_str());
    if (!s_keywords[row].handler) {
        EDITTRACE(TraceWindow(), "Not implemented %s", text);
        return 0;
    }
    char buffer[REQUEST_TEXT_SIZE];
    snprintf(buffer, sizeof buffer, "%s", value.c_str());
    // Every line is applied as a text write. A loadcount= line therefore reaches CounterValue,
    // which refuses writes, and is traced as an error.
    REQUESTITEM request{REQ_SET, row, TYPE_TEXT, 0, buffer, nullptr, 0};
    if (!s_keywords[row].handler(&request, this)) {
        EDITTRACE(TraceWindow(), "Error reading line %s", text);
        return 0;
    }
    if (m_hPropertyWnd)
        PostMessage(m_hPropertyWnd, WM_APP_CHANGED, 0, reinterpret_cast<LPARAM>(this));
    // Code 1 loads a value without marking the object modified.
    if (code != 1)
        m_bModified = 1;
    return 1;
}

long TestControl::OnSave(UINT saveCode, long file)
{
    // Only save code 0 writes; other codes succeed with nothing written.
    if (saveCode != 0)
        return 1;
    char buffer[REQUEST_TEXT_SIZE];
    for (uint32_t row = 1; s_keywords[row].keyword; ++row) {
        if (!(s_keywords[row].flags & KW_SAVED))
            continue;
        REQUESTITEM request{REQ_GET, row, TYPE_TEXT, 0, buffer, nullptr, 0};
        // With the default values, an object named T1 writes T1*gain=0 and T1*text= with nothing
        // after the equals sign.
        if (s_keywords[row].handler(&request, this))
            a_WriteText(reinterpret_cast<HANDLE>(file),
                        std::string(GetName()) + "*" + s_keywords[row].keyword + "=" + buffer + "\r\n");
    }
    return 1;
}

long TestControl::OnTimer(UINT, long)
{
    ++m_timerCount;
    return 1;
}

long TestControl::OnMessage(UINT, long param)
{
    auto* request = reinterpret_cast<REQUESTITEM*>(param);
    if (!request)
        return 0;
    if (request->dwOperation == REQ_FIND) {
        uint32_t row = FindRow(static_cast<const char*>(request->pValue));
        request->dwIndex = s_keywords[row].handler ? row : 0;
        return request->dwIndex != 0;
    }
    uint32_t row = request->dwIndex;
    // A request may name its keyword instead of giving a row. The keyword is looked up only when
    // dwIndex is 0.
    if (row == 0 && request->pKeyword)
        row = FindRow(request->pKeyword);
    // Rejects the placeholder and the terminator (row 6), so only rows 1 to 5 reach a handler.
    if (row == 0 || row >= RowCount() || !s_keywords[row].handler)
        return 0;
    return s_keywords[row].handler(request, this);
}
