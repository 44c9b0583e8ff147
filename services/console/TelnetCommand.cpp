#include "TelnetCommand.h"

#include "ConsoleKeywordRequest.h"
#include "ConsoleRights.h"
#include "TelnetLineParts.h"
#include "basalt.h"

#include <QWidget>


namespace {

constexpr size_t kFieldLimit = TelnetSessionState::FIELD_LIMIT;
static_assert(kFieldLimit == ConsoleKeywordRequest::VALUE_LIMIT, "a value read fits the session's field");

bool TooLong(const std::string& text)
{
    return text.size() > kFieldLimit;
}

// An empty parameter reads the value, any other sets it; success makes it the current value.
// Only the row the look-up found for the keyword is read or set, and the rights judge that row by
// the keyword the look-up confirmed. A keyword without a row, a refused request or a set the
// session has no right to leaves no current value, so the reply never pairs the keyword with a
// value another keyword left behind.
void Transfer(const ConsoleRights& rights, ConsoleKeywordRequest& request, const std::string& parameter,
              TelnetSessionState& state)
{
    std::string value = parameter;
    bool done = false;
    if (request.Found())
        done = parameter.empty() ? request.Get(value)
                                 : rights.MaySet(request.Object(), request.Keyword(), parameter) &&
                                       request.Set(parameter);
    state.value = done ? value : std::string();
}

// The object at the path, null when there is none or the session does not reach it.
HOSTINFO* Find(HOSTINFO* root, const std::string& path, const ConsoleRights& rights)
{
    HOSTINFO* object = a_FindHostinfo(root, path.c_str());
    return object && rights.Reaches(object) ? object : nullptr;
}

// "..": the keyword goes first, then the object.
void StepBack(TelnetSessionState& state)
{
    if (!state.keyword.empty())
        state.keyword.clear();
    else if (!state.object.empty())
        state.object.clear();
}

// The names of the objects whose windows sit directly in the root's window and that the session
// reaches, joined by ','.
std::string Listing(HOSTINFO* root, const ConsoleRights& rights)
{
    std::string names;
    if (!root || !root->HasHostinfoTable())
        return names;
    CHashTable<HOSTINFO*>* table = root->GetHostinfoTable();
    HOSTINFO* top = a_FindRootHostinfo(root);
    HWND topWindow = top ? top->m_hWnd : nullptr;
    if (!table || !topWindow)
        return names;
    for (auto* entry = table->GetFirst(); entry; entry = entry->next) {
        HOSTINFO* object = entry->value;
        if (!object || !object->m_hWnd || object->m_hWnd->parentWidget() != topWindow || !rights.Reaches(object))
            continue;
        if (!names.empty())
            names += ',';
        names += object->GetName();
    }
    return names;
}

// A line with an object path: select the object and, with a keyword, read or set it. The keyword
// becomes the current one even when the object has no row for it; nothing is sent for it then.
void RunPathLine(HOSTINFO* root, const LineParts& parts, TelnetSessionState& state, const ConsoleRights& rights)
{
    std::string path = parts.path;
    size_t colon = path.find(':');
    if (colon != std::string::npos) {
        std::string host = path.substr(0, colon);
        path.erase(0, colon + 1);
        if (TooLong(host) || TooLong(path)) {
            TRACE("telnet: host or object path over %zu characters refused\n", kFieldLimit);
            return;
        }
        state.host = host;
    } else if (TooLong(path)) {
        TRACE("telnet: object path over %zu characters refused\n", kFieldLimit);
        return;
    }
    HOSTINFO* object = Find(root, path, rights);
    if (!object)
        return;
    state.object = path;
    if (parts.keyword.empty())
        return;
    ConsoleKeywordRequest request(object, parts.keyword);
    state.keyword = parts.keyword;
    Transfer(rights, request, parts.parameter, state);
}

// A keyword without a path: a keyword the current object knows becomes the current one.
void RunKeywordLine(HOSTINFO* root, const LineParts& parts, TelnetSessionState& state, const ConsoleRights& rights)
{
    HOSTINFO* object = Find(root, state.object, rights);
    if (!object)
        return;
    ConsoleKeywordRequest request(object, parts.keyword);
    if (!request.Found())
        return;
    state.keyword = parts.keyword;
    Transfer(rights, request, parts.parameter, state);
}

// A bare value (or an empty line) for the current keyword; an unknown keyword is dropped.
void RunValueLine(HOSTINFO* root, const std::string& line, TelnetSessionState& state, const ConsoleRights& rights)
{
    HOSTINFO* object = Find(root, state.object, rights);
    if (!object)
        return;
    ConsoleKeywordRequest request(object, state.keyword);
    if (!request.Found()) {
        state.keyword.clear();
        state.value.clear();
        return;
    }
    Transfer(rights, request, line, state);
}

void RunLine(HOSTINFO* root, const std::string& line, TelnetSessionState& state, const ConsoleRights& rights)
{
    LineParts parts = Split(line);
    if (TooLong(parts.keyword) || TooLong(parts.parameter)) {
        TRACE("telnet: keyword or value over %zu characters refused\n", kFieldLimit);
        return;
    }
    if (!parts.path.empty()) {
        RunPathLine(root, parts, state, rights);
    } else if (!parts.keyword.empty()) {
        RunKeywordLine(root, parts, state, rights);
    } else if (TooLong(line)) {
        TRACE("telnet: value over %zu characters refused\n", kFieldLimit);
    } else {
        RunValueLine(root, line, state, rights);
    }
}

}  // namespace

std::string TelnetCommand(HOSTINFO* root, const std::string& line, TelnetSessionState& state,
                          const ConsoleProject* project)
{
    const ConsoleRights rights(state.user, root, project);
    if (line == "..")
        StepBack(state);
    if (line == "dir" && state.object.empty())
        return Listing(root, rights) + "\r\n" + TelnetReplyLine(state);
    RunLine(root, line, state, rights);
    return TelnetReplyLine(state);
}

std::string TelnetReplyLine(const TelnetSessionState& state)
{
    std::string reply;
    if (!state.host.empty())
        reply += state.host + ":";
    if (!state.object.empty())
        reply += state.object + "*";
    if (!state.keyword.empty()) {
        reply += state.keyword + "=" + state.value;
        if (!state.value.empty())
            reply += ' ';
    }
    return reply + "\r\n";
}
