// Test plug-in: FUNCCTL windows whose objects offer keywords for functions (WM_APP+0x32), answer
// a display name, keep the function and connection values sent to them and remember every line
// they receive (the read-only keyword "lines", one line per row).
//   keywords=a,b,c   the offered keyword list (empty: none offered)
//   displayname=x    the display name (empty: none)

#include "../ModuleObjectSupport.h"
#include "basalt.h"

#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A HOSTINFO with a fixed pair of rows that can only be read. m_lines grows with every loaded line
// that has a keyword, whether or not the keyword is known, and nothing shown ever trims it.
class FuncControl final : public HOSTINFO {
public:
    long OnLoad(UINT code, long line) override;
    long OnSave(UINT saveCode, long file) override;
    long OnMessage(UINT code, long request) override;

    // The offered keywords as an array ended by a null entry; null when none are offered.
    const char* const* KeywordArray();
    const std::string& DisplayName() const { return m_displayName; }

private:
    std::string* TextOf(const char* keyword);

    // These are offered until a keywords= line replaces them. A keywords line with an empty value
    // leaves the list empty, and KeywordArray then answers null.
    CStringList m_offered = {"eq.band1.gain", "eq.band1.freq", "eq.bypass", "mute"};
    // Holds pointers into the strings of m_offered. It is valid only until m_offered changes or
    // KeywordArray rebuilds it.
    std::vector<const char*> m_array;
    std::string m_displayName;
    std::string m_function = " ";
    std::string m_lines;
};

// The keywords OnSave writes, in this order. "lines" is left out, so it is never written back.
const char* const kSaved[] = {"function", "connection"};

// Maps a row's keyword to the string it reads and answers null for any other keyword, so OnMessage
// only passes rows 1 and 2.
std::string* FuncControl::TextOf(const char* keyword)
{
    if (strcmp(keyword, "function") == 0)
        return &m_function;
    if (strcmp(keyword, "lines") == 0)
        return &m_lines;
    return nullptr;
}

long FuncControl::OnLoad(UINT, long line)
{
    const char* text = reinterpret_cast<const char*>(line);
    std::string keyword, value;
    if (!text || !a_GetKeyword(text, keyword))
        return 0;
    a_GetParameter(text, value);
    // The line is recorded before its keyword is checked, so an unknown keyword is remembered even
    // though the load answers 0.
    m_lines += std::string(text) + "\n";
    if (keyword == "keywords")
        m_offered = a_SplitString(value.c_str());
    else if (keyword == "displayname")
        m_displayName = value;
    else if (keyword == "function")
        m_function = value;
    else if (keyword == "connection")
        m_connections = a_SplitString(value.c_str());
    else
        return 0;
    return 1;
}

long FuncControl::OnSave(UINT saveCode, long file)
{
    // Only save code 0 writes anything; every other code reports success and writes nothing.
    if (saveCode != 0)
        return 1;
    for (const char* keyword : kSaved) {
        // For example, an object named F1 whose function is gain writes F1*function=gain followed
        // by CRLF, then a line with its connections joined by a_BuildString.
        const std::string value = strcmp(keyword, "function") == 0 ? m_function : a_BuildString(m_connections);
        a_WriteText(reinterpret_cast<HANDLE>(file), std::string(GetName()) + "*" + keyword + "=" + value + "\r\n");
    }
    return 1;
}

// Rows: 1 function, 2 lines.
long FuncControl::OnMessage(UINT, long param)
{
    auto* request = reinterpret_cast<REQUESTITEM*>(param);
    if (!request)
        return 0;
    // Row 0 is a placeholder, so the search starts at 1. A REQ_FIND for a null or unknown keyword
    // leaves dwIndex 0 and answers 0.
    static const char* const rows[] = {" ", "function", "lines"};
    if (request->dwOperation == REQ_FIND) {
        request->dwIndex = 0;
        for (uint32_t row = 1; row < 3; ++row)
            if (request->pValue && strcmp(rows[row], static_cast<const char*>(request->pValue)) == 0)
                request->dwIndex = row;
        return request->dwIndex != 0;
    }
    // Only text reads of rows 1 and 2 are answered. Every write fails, so function changes only
    // through loading.
    if (request->dwOperation != REQ_GET || request->dwType != TYPE_TEXT || !request->pValue || request->dwIndex == 0 ||
        request->dwIndex > 2)
        return 0;
    // snprintf cuts the text to REQUEST_TEXT_SIZE - 1 characters and terminates the caller's
    // buffer.
    snprintf(static_cast<char*>(request->pValue), REQUEST_TEXT_SIZE, "%s", TextOf(rows[request->dwIndex])->c_str());
    return 1;
}

const char* const* FuncControl::KeywordArray()
{
    if (m_offered.empty())
        return nullptr;
    // The array is rebuilt on each call, so its pointers follow the current list.
    m_array.clear();
    for (const std::string& keyword : m_offered)
        m_array.push_back(keyword.c_str());
    // The null entry marks the end of the array for the reader.
    m_array.push_back(nullptr);
    return m_array.data();
}

class FuncCtlWindow : public QWidget, public CObjectWindow {
public:
    explicit FuncCtlWindow(const CREATESTRUCT& cs) : QWidget(cs.hwndParent), CObjectWindow(this)
    {
        m_control->SetName(cs.name.c_str());
        m_control->m_pParent = static_cast<HOSTINFO*>(cs.lpCreateParams);
        m_control->m_hWnd = this;
    }
    // The object leaves the tree before it is deleted with its window.
    ~FuncCtlWindow() override { LeaveTreeAndClean(m_control.get()); }

    static HWND Create(const CREATESTRUCT& cs) { return new FuncCtlWindow(cs); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The shared object protocol is tried first; only the keyword list and the display name
        // are specific to this class.
        if (const std::optional<LRESULT> answer = AnswerObjectProtocol(m_control.get(), message, wParam, lParam))
            return *answer;
        switch (message) {
        case WM_APP_KEYWORDLIST:
            return reinterpret_cast<LRESULT>(m_control->KeywordArray());
        case WM_APP_DISPLAYNAME:
            // With no buffer or an empty display name, the answer is 0 and nothing is written.
            if (!lParam || m_control->DisplayName().empty())
                return 0;
            snprintf(reinterpret_cast<char*>(lParam), DISPLAYNAME_SIZE, "%s", m_control->DisplayName().c_str());
            return 1;
        default:
            return 0;
        }
    }

private:
    std::unique_ptr<FuncControl> m_control = std::make_unique<FuncControl>();
};

// This runs during static initialisation, so both class names are registered to the same factory
// before any window is created.
[[maybe_unused]] const bool g_registered = [] {
    a_RegisterWindowClass("FUNCCTL", &FuncCtlWindow::Create);
    a_RegisterWindowClass("FUNCCTL2", &FuncCtlWindow::Create);
    return true;
}();

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO*, intptr_t)
{
    return message == 15 ? 1 : 0;
}
