/*
 * Implements the root document object. It holds the table of page objects, loads and saves the
 * document's own keyword rows, and routes each loaded line to a document row or to the named
 * object. Object lines reuse a one-object cache (last path, last object, rename prefix), so
 * consecutive lines for one object skip the lookup; a document line, an object removal or a
 * teardown clears that cache. Lines for objects not in the table are appended to an existing
 * deferral file in the temp folder. It also places pasted objects, switches the online state and
 * runs function key texts.
 */
#include "CDocumentHost.h"

#include "CCommandRunner.h"
#include "CDottedName.h"
#include "CPlacedObject.h"
#include "CKeywordLine.h"
#include "CDocumentFrame.h"
#include "CDocumentView.h"
#include "DocumentKeywords.h"
#include "LineEnd.h"
#include "PlainFile.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int PAGE_WIDTH = 2048;
constexpr int PAGE_HEIGHT = 2048;
constexpr int INSERT_OUTSIDE = 20;  // where a coordinate goes when the cursor is off the client area

using FilePtr = std::unique_ptr<FILE, decltype(&fclose)>;

// The text before the first '*', or the whole path without one: "Fader*Knob" gives "Fader".
std::string FirstComponent(const std::string& path) { return path.substr(0, path.find('*')); }

// Steps a pasted object back onto the page by its own size, then clamps it there; an object
// without size or larger than the page never loops.
int KeepInside(int position, int size, int page)
{
    // With size 50 on a page of 2048, -120 steps to -70, -20, 30, and 2030 steps back once to
    // 1980. An object larger than the page ends at 0 through the clamp.
    if (size > 0) {
        while (position < 0)
            position += size;
        while (position + size > page && position >= size)
            position -= size;
    }
    return std::clamp(position, 0, std::max(0, page - size));
}

void MoveRect(RECT& rect, int left, int top)
{
    // Right and bottom move first, since their shift needs the old left and top.
    rect.right += left - rect.left;
    rect.bottom += top - rect.top;
    rect.left = left;
    rect.top = top;
}

// ASCII case-insensitive comparison; the casts keep tolower defined for bytes above 127.
bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t n = strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

CDocumentHost::CDocumentHost()
{
    m_szName[0] = '\0';
    m_hLogFile = nullptr;
    m_dwNewLogText = 0;
    m_hDatabase = nullptr;
}

CDocumentHost::~CDocumentHost()
{
    // The objects go first; the frame is told only when one is registered.
    DestroyObjects();
    if (m_frame)
        m_frame->OnRootDestroyed();
}

bool CDocumentHost::HasHostinfoTable() { return true; }

CHashTable<HOSTINFO*>* CDocumentHost::GetHostinfoTable() { return &m_objects; }

// Told from the line's start without copying the line: a pasted comment of megabytes costs one
// look at its start.
bool CDocumentHost::IsSkippedLine(const char* text)
{
    const char first = text[strspn(text, " \t")];
    return first == '\0' || first == '\r' || first == '\n' || first == ';';
}

long CDocumentHost::OnLoad(UINT code, long line)
{
    const char* text = a_LineText(line);
    if (!text || IsSkippedLine(text))
        return 1;
    // The line as a_PrepareLine leaves it (from its first non-blank to its first CR or LF), looked
    // at in place: a line of megabytes is not copied whole before its parts are.
    std::string_view prepared(text + strspn(text, " \t"));
    prepared = prepared.substr(0, FindLineEnd(prepared));
    CKeywordLine split(prepared);
    const std::string& path = split.GetObjectName();
    // A line without an object name sets one of the document's own rows.
    if (path.empty())
        return LoadDocumentLine(code, split.GetKeyword(), split.GetValue(), prepared);

    // The object receives keyword=value, led by the member part of the dotted path when there is
    // one, as member.keyword=value.
    std::string objectLine = split.GetKeyword() + "=" + split.GetValue();
    CDottedName dotted(path);
    if (!dotted.GetMember().empty())
        objectLine = dotted.GetMember() + "." + objectLine;
    return LoadObjectLine(code, path, std::move(objectLine));
}

long CDocumentHost::LoadObjectLine(UINT code, const std::string& path, std::string line)
{
    // Consecutive lines for the same path reuse the cached object without a table lookup.
    if (m_pLastObject && path == m_lastName) {
        a_LoadLine(m_pLastObject, line.c_str(), code);
        return 0;
    }
    // A path starting with a renamed object's old first component is rewritten to the new name
    // before the lookup.
    const std::string name = ResolveCachedPrefix(path);
    // Counts only real table lookups, not cache hits.
    ++m_lookupCount;
    m_pLastObject = a_FindHostinfo(this, name.c_str());
    if (m_pLastObject) {
        m_lastName = path;
        a_LoadLine(m_pLastObject, line.c_str(), code);
        return 0;
    }
    // An object not in the table clears the cache, and its line goes to the deferral file; 1 is
    // returned when that fails.
    m_lastName.clear();
    return AppendToDeferralFile(name, line) ? 0 : 1;
}

// A path follows a renamed object only when its first component is the whole first component
// of the cached name: "Fader" must not follow a renamed "Fader1".
std::string CDocumentHost::ResolveCachedPrefix(const std::string& path)
{
    if (m_prefix.empty())
        return path;
    const std::string component = FirstComponent(path);
    if (component.empty() || component != FirstComponent(m_lastName)) {
        // A line of another object ends the rename: the prefix is dropped for good.
        m_prefix.clear();
        return path;
    }
    // Swaps the first component for the new name: prefix "Fader2" with path "Fader1*Knob" gives
    // "Fader2*Knob".
    return m_prefix + path.substr(component.size());
}

long CDocumentHost::LoadDocumentLine(UINT code, const std::string& keyword, const std::string& value,
                                     std::string_view line)
{
    // Any document line ends the object cache and the rename.
    ClearRenamingCache();
    const int row = FindKeyword(keyword.c_str());
    const auto& entry = g_documentKeywords[row];
    // Row 0 is the not-found row; a row without a handler is ignored, and traced only when it is a
    // known keyword.
    if (!entry.handler) {
        if (row != 0)
            EDITTRACE(m_hTraceWnd, "Not implemented %.*s", int(line.size()), line.data());
        return 0;
    }
    // The value goes into a zero-filled buffer, cut to TEXT_LIMIT characters.
    std::array<char, REQUEST_TEXT_SIZE> buffer{};
    if (value.size() > TEXT_LIMIT)
        TRACE("Doc value of %s cut to %zu characters\n", keyword.c_str(), TEXT_LIMIT);
    value.copy(buffer.data(), TEXT_LIMIT);
    REQUESTITEM request;
    request.dwOperation = REQ_SET;
    request.dwIndex = uint32_t(row);
    request.dwType = TYPE_TEXT;
    request.dwLoadCode = code;
    request.pValue = buffer.data();
    // Only a handler that accepts the value notifies the change and makes the line return 1.
    if (!entry.handler(&request, this))
        return 0;
    a_NotifyChanged(this);
    return 1;
}

// The text a row's handler gives for a get, as saving and the property list show it.
std::string CDocumentHost::GetRowText(int row)
{
    std::array<char, REQUEST_TEXT_SIZE> buffer{};
    REQUESTITEM request;
    request.dwOperation = REQ_GET;
    request.dwType = TYPE_TEXT;
    request.pValue = buffer.data();
    g_documentKeywords[row].handler(&request, this);
    // Forces termination even when the handler filled the whole buffer.
    buffer.back() = '\0';
    return buffer.data();
}

long CDocumentHost::OnSave(UINT saveCode, long file)
{
    // Only save code 0 writes the document rows.
    if (saveCode != 0)
        return 0;
    HANDLE handle = a_SaveFile(file);
    // Row 0 is skipped and the table ends at the row with a null keyword; only rows with a handler
    // and KW_SAVED are written, as keyword=value ending in CRLF.
    for (int row = 1; g_documentKeywords[row].keyword; ++row) {
        const auto& entry = g_documentKeywords[row];
        if (!entry.handler || !(entry.flags & KW_SAVED))
            continue;
        a_WriteText(handle, std::string(entry.keyword) + "=" + GetRowText(row) + "\r\n");
    }
    return 0;
}

long CDocumentHost::OnSaveToListCtrl(UINT code, long listView)
{
    HWND list = a_ListView(listView);
    for (int row = 1; g_documentKeywords[row].keyword; ++row) {
        const auto& entry = g_documentKeywords[row];
        // The list also shows KW_INFO rows, which OnSave leaves out.
        if (!entry.handler || !(entry.flags & (KW_SAVED | KW_INFO)))
            continue;
        // A failed insert stops the list early; 0 is returned either way.
        if (!a_AddListRow(list, entry.keyword, GetRowText(row).c_str()))
            return 0;
    }
    return 0;
}

long CDocumentHost::OnMessage(UINT code, long param)
{
    REQUESTITEM* request = a_RequestOf(param);
    if (!request)
        return 0;
    switch (request->dwOperation) {
    case REQ_GET:
    case REQ_SET: {
        // Index 0 and indexes past the table are refused, so a handler is only called for a real
        // row.
        if (request->dwIndex == 0 || request->dwIndex >= uint32_t(DOCUMENT_KEYWORD_ROWS))
            return 0;
        const auto& entry = g_documentKeywords[request->dwIndex];
        return entry.handler ? entry.handler(request, this) : 0;
    }
    case REQ_FIND:
        // The request gets the row found, and the result tells whether it is one (row 0 means not
        // found).
        request->dwIndex = uint32_t(FindKeyword(static_cast<const char*>(request->pValue)));
        return request->dwIndex != 0;
    default:
        return 0;
    }
}

long CDocumentHost::OnSystem(UINT code, long param)
{
    if (code == SYSTEM_OBJECT_REMOVED) {
        // Any removal ends the object cache, since it may hold the object that left.
        ClearRenamingCache();
        m_takenBelow.clear();  // its name may be the first free one now
        // An object leaving the table, however it goes, must not stay selected.
        if (m_view && param)
            m_view->ForgetObject(a_SystemObject(param));
    }
    return 0;
}

int CDocumentHost::FindKeyword(const char* keyword) const
{
    // A null keyword is searched as the empty string.
    const char* key = keyword ? keyword : "";
    const int row = FindKeywordRow(g_documentKeywords, DOCUMENT_KEYWORD_ROWS, key);
    if (row == 0)
        TRACE("Doc Keyword not found: %s\n", key);
    return row;
}

int CDocumentHost::LoadLine(const char* line)
{
    a_LoadLine(this, line, m_nLoadCode);
    return 1;
}

// The state follows the request even when no module confirms it, so the program never sticks
// online; the result only decides what is logged.
void CDocumentHost::SetOnline(UINT state)
{
    // Any nonzero state means online.
    const UINT wanted = state ? 1 : 0;
    if (wanted == m_dwOnline)
        return;
    // The modules' answer is kept only for the log line.
    const LRESULT result = a_BroadcastModules(MODULE_ONLINE, this, wanted ? 1 : 8);
    m_dwOnline = wanted;
    if (m_frame)
        m_frame->OnOnlineChanged(m_dwOnline != 0);
    LogOnline(wanted != 0, result != 0);
}

void CDocumentHost::LogOnline(bool online, bool success) const
{
    // Logs only when a log function and an option check are set and the check passes for 1.
    if (!m_pfnLog || !m_loggingOption || !m_loggingOption(1))
        return;
    m_pfnLog(long(time(nullptr)), 2, "Application", online ? "System goes Online" : "System goes offline", 0,
             success ? "Success" : "Error", 0, 0, "");
}

void CDocumentHost::JoinActiveLayer(HOSTINFO* object) const
{
    // Only layers 0 to 31 fit the 32-bit layer mask; any other active layer leaves the object's
    // layers unchanged.
    if (m_nActiveLayer >= 0 && m_nActiveLayer < 32)
        setonebit(&object->m_dwLayers, m_nActiveLayer, 1);
}

void CDocumentHost::PlaceNewObject(HOSTINFO* object, bool keepOnPage)
{
    const int width = object->m_rcPosition.right - object->m_rcPosition.left;
    const int height = object->m_rcPosition.bottom - object->m_rcPosition.top;
    // The object's own position is an offset added to the insert point.
    const int x = object->m_rcPosition.left + m_ptInsert.x;
    const int y = object->m_rcPosition.top + m_ptInsert.y;
    HWND window = object->m_hWnd;
    // Without an insert point the object is moved there but stays hidden and unselected, and joins
    // no layer.
    if (!HasInsertPoint()) {
        MoveRect(object->m_rcPosition, x, y);
        if (window) {
            a_MoveWindowTo(window, x, y);
            ShowWindow(window, SW_HIDE);
        }
        return;
    }
    // The insert point is in client coordinates; the page scrolls under it.
    const QPoint scroll = PageScrollPosition();
    // An insert point of (100,50) on a page scrolled to (0,400) puts an object with offset (0,0)
    // at page (100,450).
    int left = x + scroll.x();
    int top = y + scroll.y();
    if (keepOnPage) {
        left = KeepInside(left, width, PAGE_WIDTH);
        top = KeepInside(top, height, PAGE_HEIGHT);
    }
    MoveRect(object->m_rcPosition, left, top);
    JoinActiveLayer(object);
    if (window) {
        a_MoveWindowTo(window, left, top);
        ShowWindow(window, SW_SHOW);
    }
    // Selected last, after it has its place, its layer and its shown window.
    if (m_view)
        m_view->SelectObject(object);
}

QPoint CDocumentHost::PageScrollPosition() const
{
    return m_view ? m_view->GetScrollPosition() : QPoint();
}

POINT CDocumentHost::InsertPointInClient(POINT cursor, int clientWidth, int clientHeight)
{
    POINT point = cursor;
    // A cursor outside the client area puts that coordinate at INSERT_OUTSIDE: (-5,300) in an 800
    // by 600 client gives (20,300).
    if (point.x < 0 || point.x >= clientWidth)
        point.x = INSERT_OUTSIDE;
    if (point.y < 0 || point.y >= clientHeight)
        point.y = INSERT_OUTSIDE;
    // The point (0,0) is never returned: a cursor in the corner gives (1,1).
    if (point.x == 0 && point.y == 0)
        point = POINT{1, 1};
    return point;
}

void CDocumentHost::SetInsertPointToCursor()
{
    // Without a view the insert point falls back to the off-client position on both axes.
    if (!m_view) {
        m_ptInsert = POINT{INSERT_OUTSIDE, INSERT_OUTSIDE};
        return;
    }
    QSize client;
    const QPoint cursor = m_view->GetCursorInClient(client);
    m_ptInsert = InsertPointInClient(POINT{cursor.x(), cursor.y()}, client.width(), client.height());
}

CCommandRunner& CDocumentHost::GetCommandRunner()
{
    // Created on first use and kept from then on.
    if (!m_commandRunner)
        m_commandRunner = CreateCommandRunner();
    return *m_commandRunner;
}

void CDocumentHost::PrimeRenamingCache(const std::string& asked, HOSTINFO* object)
{
    const std::string actual = object->GetName();
    // An empty asked name caches the object's actual name; an actual name that differs becomes the
    // prefix, so later lines under the asked name reach the renamed object.
    m_lastName = asked.empty() ? actual : asked;
    m_pLastObject = object;
    if (actual != m_lastName)
        m_prefix = actual;
    else
        m_prefix.clear();
}

std::string CDocumentHost::FreeNumberedName(const std::string& prefix)
{
    // The search resumes from the number last found free for this prefix, starting at 1: with
    // Fader1 and Fader2 taken it gives Fader3, and the next call starts at 3 again.
    size_t& number = m_takenBelow.try_emplace(prefix, 1).first->second;
    while (m_objects.Find((prefix + std::to_string(number)).c_str()))
        ++number;
    return prefix + std::to_string(number);
}

void CDocumentHost::ClearRenamingCache()
{
    m_prefix.clear();
    m_lastName.clear();
    m_pLastObject = nullptr;
}

void CDocumentHost::DestroyObjects(const std::function<void(size_t left)>& progress)
{
    // Reports the count still in the table after each object that goes.
    auto gone = [&] {
        if (progress)
            progress(m_objects.GetCount());
    };
    // Read from the table's list of values: the objects' addresses stand side by side there, so
    // a large page's objects are fetched together instead of one link after another.
    std::vector<HWND> windows;
    for (HOSTINFO* object : m_objects.GetValueList())
        if (object && object->m_hWnd)
            windows.push_back(object->m_hWnd);
    // A page takes its children with it, so each window is checked again before it goes.
    for (HWND window : a_InChildOrder(windows)) {
        // A window already gone with its parent is skipped and not counted.
        if (a_IsWindow(window)) {
            DestroyWindow(window);
            gone();
        }
    }
    // Drawn objects have no window to take them: each ends through its own Delete.
    std::vector<CPlacedObject*> drawn;
    for (auto* entry = m_objects.GetFirst(); entry; entry = entry->next)
        if (entry->value && !entry->value->m_hWnd)
            if (auto* placed = dynamic_cast<CPlacedObject*>(entry->value))
                drawn.push_back(placed);
    for (CPlacedObject* placed : drawn) {
        // An object no longer in the table is skipped and not counted.
        if (HoldsObject(placed)) {
            placed->Delete();
            gone();
        }
    }
    // The remaining entries are copied first, so the table's list is not walked while entries are
    // removed from it.
    std::vector<HOSTINFO*> stayed;
    for (auto* entry = m_objects.GetFirst(); entry; entry = entry->next)
        stayed.push_back(entry->value);
    for (HOSTINFO* object : stayed) {
        TRACE("Object %s stayed after its window was destroyed; removed\n", object ? object->GetName() : "");
        a_RemoveHostinfo(this, object);
        gone();
    }
    // The cache and the name counters referred to the objects just removed.
    ClearRenamingCache();
    m_takenBelow.clear();
}

bool CDocumentHost::HoldsObject(const HOSTINFO* object) const
{
    for (auto* entry = m_objects.GetFirst(); entry; entry = entry->next)
        if (entry->value == object)
            return true;
    return false;
}

void CDocumentHost::SetFunctionKeyText(size_t key, const char* text)
{
    // at throws for a key index outside the function key table.
    std::string& target = m_functionKeys.at(key);
    target = text ? text : "";
    if (target.size() > TEXT_LIMIT) {
        TRACE("F%zu text cut to %zu characters\n", key + 1, TEXT_LIMIT);
        target.resize(TEXT_LIMIT);
    }
}

BOOL CDocumentHost::RunFunctionKey(UINT virtualKey)
{
    // Only F1 and the FUNCTION_KEYS - 1 keys after it run; F1 uses text index 0.
    if (virtualKey < VK_F1 || virtualKey >= VK_F1 + FUNCTION_KEYS)
        return FALSE;
    const std::string& text = m_functionKeys[virtualKey - VK_F1];
    if (text.empty())
        return FALSE;
    // The text runs as a document line from a zero-filled buffer, cut to one less than its size so
    // it stays terminated.
    std::array<char, REQUEST_TEXT_SIZE> line{};
    text.copy(line.data(), line.size() - 1);
    a_LoadLine(this, line.data());
    return TRUE;
}

bool CDocumentHost::IsDeferralName(const std::string& name)
{
    // Refuses names that could leave the temp folder or form no file name: "..", path separators,
    // a drive colon and wildcard characters.
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    if (name.find_first_of("\\/:<>\"|?*") != std::string::npos)
        return false;
    // "main" and "mainp", in any case, never take deferred lines.
    return !EqualsNoCase(name, "main") && !EqualsNoCase(name, "mainp");
}

std::string CDocumentHost::DeferralFilePath(const std::string& name)
{
    return a_MakeFullTempPathName((name + ".pn").c_str());
}

bool CDocumentHost::AppendToDeferralFile(const std::string& name, const std::string& line)
{
    if (!IsDeferralName(name))
        return false;
    // Mode r+b opens only an existing file, so a missing deferral file gives false and nothing is
    // created here.
    FilePtr file(OpenPlainFileStream(DeferralFilePath(name).c_str(), "r+b"), &fclose);
    if (!file)
        return false;
    const std::string text = line + "\r\n";
    if (fseek(file.get(), 0, SEEK_END) != 0 || fwrite(text.data(), 1, text.size(), file.get()) != text.size())
        TRACE("Can not append to deferral file of %s\n", name.c_str());
    return true;
}
