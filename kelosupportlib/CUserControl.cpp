/*
 * Base of the library's user controls, linking a framework window to a table of keywords. Attach
 * and Detach enter the control under its parent and take it out again. Load, save, list and
 * request messages are dispatched to row handlers found by keyword. The shared handlers get and
 * set colours, texts, fonts, bitmap, interval, layers and connections, and repaint where needed. A
 * click runs a configured command that sets a keyword on a named object, on the page, or on the
 * connected targets.
 */
#include "CUserControl.h"

#include "ColorConversion.h"
#include "KeloBitmap.h"
#include "MessageParams.h"
#include "TextRequest.h"
#include "WindowFunctions.h"

#include <QPainter>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Font used when a class has set no default font of its own.
constexpr const char* kDefaultFont = "Tahoma,20,bold";
constexpr uint32_t kDefaultInterval = 250;
// Type stored in m_wType by Attach.
constexpr uint16_t kControlType = 3;

void ReplaceAll(std::string& text, const std::string& tag, const std::string& replacement)
{
    // The search resumes after the inserted text, so a replacement that contains the tag is not
    // replaced again. Example: "%n-%n" with "A" becomes "A-A".
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + replacement.size()))
        text.replace(at, tag.size(), replacement);
}

// A text in a request buffer of its own; false (traced) when it does not fit.
bool FillRequestBuffer(std::array<char, REQUEST_TEXT_SIZE>& buffer, const std::string& text, const char* what)
{
    // The buffer needs room for the terminating zero, so a buffer of N holds at most N - 1
    // characters.
    if (text.size() >= buffer.size()) {
        TRACE("%s: value of %zu characters refused, the limit is %zu\n", what, text.size(), buffer.size() - 1);
        return false;
    }
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    return true;
}

// Looks the keyword up on a window and, when it knows it, sets the value there.
bool SetOnWindow(HWND window, std::string keyword, const std::string& value)
{
    REQUESTITEM find{REQ_FIND, 0, TYPE_TEXT, 0, keyword.data()};
    a_SendWindowRequest(window, &find);
    // An index of zero means the window does not know the keyword.
    if (find.dwIndex == 0)
        return false;
    std::array<char, REQUEST_TEXT_SIZE> buffer{};
    // A value that does not fit is traced and not sent, but the answer stays true because the
    // keyword was known.
    if (!FillRequestBuffer(buffer, value, "click command"))
        return true;
    REQUESTITEM set{REQ_SET, find.dwIndex, TYPE_TEXT, 0, buffer.data()};
    a_SendWindowRequest(window, &set);
    return true;
}

std::string Hex8(uint32_t value)
{
    // Eight hexadecimal digits with leading zeros, so 255 becomes "0x000000ff".
    char text[16];
    snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

}  // namespace

std::string CUserControl::LineSafe(const char* text)
{
    // A null text becomes empty.
    std::string value = text ? text : "";
    // Removing line breaks keeps a value from splitting the one line per keyword that OnSave
    // writes.
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    return value;
}

CUserControl::CUserControl(const Keywords& keywords, CaptionKind captionKind)
    : m_captionKind(captionKind), m_table(keywords.rows), m_keywords(keywords)
{
}

CUserControl::~CUserControl()
{
    // Gives back the lists that the connection handler fills.
    a_EmptyStringList(m_targetNames);
    a_EmptyRequestList(m_requests);
}

// ---- life with the window -----------------------------------------------------------------------

void CUserControl::Attach(HWND window, const CREATESTRUCT& cs)
{
    auto* parent = static_cast<HOSTINFO*>(cs.lpCreateParams);
    // The name is set before the control is entered under its parent, and Detach later finds the
    // entry by that name.
    SetName(cs.name.c_str());
    a_InitializeHostinfo(window, this, parent);
    // A failed entry is only traced; Detach then sees that the control was not entered.
    if (parent && !a_AddHostinfo(parent, this))
        TRACE("%s \"%s\": not entered under its parent\n", cs.className.c_str(), GetName());
    m_rcPosition = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    m_wType = kControlType;
    m_exStyle = cs.exStyle;
    if (m_dwTimer == 0)  // a class with an interval of its own set it when it was made
        m_dwTimer = kDefaultInterval;
    HFONT font = a_GetFont(m_defaultFont ? m_defaultFont : kDefaultFont);
    if (font)
        window->setFont(*font);
    // A control that draws its caption keeps no font unless FontRow sets one; the window still
    // gets the font.
    m_font = m_captionKind == CaptionKind::Drawn ? nullptr : font;
    if (parent)
        a_HostinfoCreated(a_FindRootHostinfo(this), this);
    // The subclass's OnCreate runs last, with position, style, timer and font already set.
    OnCreate(cs);
}

void CUserControl::Detach()
{
    HOSTINFO* root = a_FindRootHostinfo(this);
    // Only a control that its parent finds under its own name counts as entered; only then is the
    // root told and the parent's entry removed.
    const bool entered = m_pParent && a_FindHostinfo(m_pParent, GetName()) == this;
    if (entered)
        a_HostinfoDestroyed(root, this);
    a_CleanHostinfo(this);
    if (entered)
        a_RemoveHostinfo(m_pParent, this);
    // Gives back this control's reference on its bitmap.
    m_bitmap.Reset();
}

// ---- keyword table --------------------------------------------------------------------------

int CUserControl::FindRow(const Keywords& keywords, int count, const char* keyword)
{
    // Row 0 stands for a miss, so the linear search starts at row 1; a null keyword is searched as
    // an empty one.
    const char* key = keyword ? keyword : "";
    if (keywords.lookup == Lookup::Halving)
        return FindKeywordRow(keywords.rows, count, key);
    for (int row = 1; row < count; ++row)
        if (strcmp(keywords.rows[row].keyword, key) == 0)
            return row;
    return 0;
}

int CUserControl::FindKeyword(const char* keyword) const
{
    const int row = FindRow(m_keywords, m_table.Count(), keyword);
    // Misses are traced with the table's own format.
    if (row == 0)
        TRACE(m_keywords.missTrace, keyword ? keyword : "");
    return row;
}

BOOL CUserControl::CallRow(int row, REQUESTITEM* request)
{
    // Out-of-range rows and rows without a handler answer 0.
    if (row < 0 || row >= m_table.Count() || !m_table.Row(row).handler)
        return 0;
    return m_table.Row(row).handler(request, this);
}

// Handler for rows that answer no request.
BOOL CUserControl::NothingRow(REQUESTITEM*, CUserControl*) { return 0; }

// ---- the object's operations ----------------------------------------------------------------

void CUserControl::TraceToParent(const char* format, const char* line) const
{
    if (m_pParent)
        EDITTRACE(m_pParent->m_hTraceWnd, format, line);
}

long CUserControl::OnLoad(UINT code, long line)
{
    const char* text = a_LineText(line);
    // Without a text for the line nothing is loaded.
    if (!text)
        return 0;
    std::string keyword;
    std::string value;
    a_GetKeyword(text, keyword);
    a_GetParameter(text, value);
    const int row = FindKeyword(keyword.c_str());
    // A miss gives row 0, so both unknown keywords and rows without a handler are traced as not
    // implemented.
    if (!m_table.Row(row).handler) {
        TraceToParent("Not implemented %s", text);
        return 0;
    }
    return m_table.ExecuteRow(*this, code, row, value, text, "Control");
}

long CUserControl::OnSave(UINT saveCode, long file)
{
    HANDLE handle = a_SaveFile(file);
    const std::string name = GetName();
    // Code 0 writes the control line and the saved keywords, code 1 writes the connections, and
    // any other code is traced.
    if (saveCode == 0) {
        // The path runs up to and including the last '*'. Example: "page*lamp" gives the path
        // "page*" and the line "page*control=0x... class \"lamp\" 0x... rect", followed by lines
        // such as "page*lamp*color=...".
        const size_t star = name.rfind('*');
        const std::string path = star == std::string::npos ? std::string() : name.substr(0, star + 1);
        const std::string shortName = star == std::string::npos ? name : name.substr(star + 1);
        a_WriteText(handle, path + "control=" + Hex8(m_exStyle) + " " + a_GetWindowClassName(m_hWnd) + " \"" +
                                shortName + "\" " + Hex8(a_GetWindowStyle(m_hWnd)) + " " +
                                a_GetRectString(m_rcPosition) + "\r\n");
        std::string value;
        for (int row = 0; row < m_table.Count(); ++row) {
            const CONTROLKEYWORD& entry = m_table.Row(row);
            // Only rows with a handler and the KW_SAVED flag are written.
            if (!entry.handler || !(entry.flags & KW_SAVED))
                continue;
            m_table.Get(*this, row, value);
            a_WriteText(handle, name + "*" + entry.keyword + "=" + value + "\r\n");
        }
    } else if (saveCode == 1) {
        a_WriteText(handle, name + "*connection=" + a_BuildString(m_connections) + "\r\n");
    } else {
        TRACE("Unknown wSaveCode %x\n", saveCode);
    }
    return 0;
}

long CUserControl::OnSaveToListCtrl(UINT, long listView)
{
    std::string value;
    for (int row = 0; row < m_table.Count(); ++row) {
        const CONTROLKEYWORD& entry = m_table.Row(row);
        // Any flag is enough for the list view, so rows that are not saved can still be listed.
        if (!entry.handler || !entry.flags)
            continue;
        m_table.Get(*this, row, value);
        a_AddListRow(a_ListView(listView), entry.keyword, value.c_str());
    }
    return 0;
}

long CUserControl::OnTimer(UINT, long) { return 0; }

long CUserControl::OnMessage(UINT, long param)
{
    REQUESTITEM* request = a_RequestOf(param);
    if (!request)
        return 0;
    // A request that gives a keyword but no index gets its index looked up first.
    if (request->pKeyword && request->dwIndex == 0)
        request->dwIndex = uint32_t(FindKeyword(request->pKeyword));
    if (request->dwOperation == REQ_FIND) {
        // A find request carries its keyword in pValue; it always answers 1, with index 0 on a
        // miss.
        request->dwIndex = uint32_t(FindKeyword(static_cast<const char*>(request->pValue)));
        return 1;
    }
    return CallRow(int(request->dwIndex), request);
}

// ---- window events --------------------------------------------------------------------------

LRESULT CUserControl::WindowMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_APP_CAPTION)
        a_AnswerCaption(lParam, a_QStringToAnsi(m_hWnd->windowTitle()).c_str());
    return 0;
}

void CUserControl::OnLeftButtonUp() { RunClickCommand(); }

// Opens the framework's property dialog at the cursor; an open one is left alone.
bool CUserControl::OnPropertyClick()
{
    if (!m_hPropertyWnd)
        m_hPropertyWnd = a_PropertyDlg(1, m_pParent, this);
    // Answers true whether or not a dialog was opened.
    return true;
}

void CUserControl::Paint(QPainter& dc, const QSize& client)
{
    PaintFace(dc, client);
    // The selection marks are drawn after the face, on top of it.
    a_DrawSelection(this, dc);
}

void CUserControl::PaintFace(QPainter& dc, const QSize&)
{
    // Draws the bitmap at the origin; without one the face stays empty.
    if (const KeloBitmap* bitmap = Bitmap())
        bitmap->Draw(dc, 0, 0);
}

void CUserControl::Drop(const QDropEvent* drop)
{
    HOSTINFO* root = m_pParent ? a_FindRootHostinfo(this) : nullptr;
    // Files go to the root page's window; without a parent or a page window they are traced and
    // dropped.
    if (!root || !root->m_hWnd) {
        TRACE("%s: dropped files without a page\n", GetName());
        return;
    }
    a_DropFiles(root->m_hWnd, drop, m_hWnd);
}

void CUserControl::RunClickCommand(ClickFallback fallback)
{
    if (m_click.empty())
        return;
    // The copy gets "%c" replaced by the connection string and "%n" replaced by the name, and is
    // then split into object path, keyword and value.
    std::string work = m_click;
    ReplaceAll(work, "%c", a_BuildString(m_connections));
    ReplaceAll(work, "%n", GetName());
    std::string path, keyword, value;
    a_GetObjectName(work.c_str(), path);
    a_GetKeyword(work.c_str(), keyword);
    a_GetParameter(work.c_str(), value);
    // With a path only that object is tried; when it cannot be found, nothing happens.
    if (!path.empty()) {
        if (HWND target = a_FindHwnd(m_pParent, path.c_str()))
            SetOnWindow(target, keyword, value);
        return;
    }
    HOSTINFO* root = a_FindRootHostinfo(this);
    // Without a path the root page is tried first, unless the root is this control; the connected
    // targets are tried only when the page does not know the keyword and the fallback asks for
    // targets.
    if (root && root != this && root->m_hWnd && SetOnWindow(root->m_hWnd, keyword, value))
        return;
    if (fallback == ClickFallback::Targets)
        SendToTargets({keyword}, value);
}

long CUserControl::SendToTargets(const CStringList& names, const std::string& value)
{
    std::array<char, REQUEST_TEXT_SIZE> buffer{};
    // A value that is too long delivers to nobody and answers 0.
    if (!FillRequestBuffer(buffer, value, GetName()))
        return 0;
    CRequestList list;
    a_BuildRequestList(this, names, m_connections, list);
    long delivered = 0;
    // Sends the text as a set request to the targets built from the names and the connections;
    // delivered counts the targets reached.
    a_SendRequest(this, list, REQ_SET, TYPE_TEXT, buffer.data(), &delivered);
    a_EmptyRequestList(list);
    return delivered;
}

// ---- bitmap ---------------------------------------------------------------------------------

bool CUserControl::SetBitmap(const std::string& name)
{
    // An empty name removes the bitmap. An unknown name answers false and keeps the current
    // bitmap; a found one resizes the control to the picture.
    if (name.empty()) {
        m_bitmap.Reset();
    } else {
        CSharedBitmap bitmap(name);
        if (!bitmap)
            return false;
        m_bitmap = std::move(bitmap);
        SetSize(m_bitmap.Picture()->GetWidth(), m_bitmap.Picture()->GetHeight());
    }
    Invalidate();
    return true;
}

void CUserControl::SetSize(int width, int height)
{
    // The top left corner stays where it is.
    m_rcPosition.right = m_rcPosition.left + width;
    m_rcPosition.bottom = m_rcPosition.top + height;
    if (m_hWnd)
        m_hWnd->resize(width, height);
}

void CUserControl::Invalidate() const
{
    // Hidden windows are not invalidated.
    if (m_hWnd && IsWindowVisible(m_hWnd))
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- the shared keyword handlers ------------------------------------------------------------

BOOL CUserControl::ColorRow(REQUESTITEM* request, COLORREF& color, bool& changed)
{
    changed = false;
    if (IsTextGet(request))
        return PutText(request, ColorrefText(color));
    if (!IsTextSet(request))
        return 0;
    unsigned value = 0;
    // The text is read as hexadecimal, so "ff0000" sets 0xff0000. A set whose text cannot be read
    // still answers 1 but leaves the colour unchanged.
    if (sscanf(TextOf(request), "%x", &value) == 1) {
        color = value;
        changed = true;
    }
    return 1;
}

BOOL CUserControl::RepaintedColorRow(REQUESTITEM* request, COLORREF& color) const
{
    bool changed = false;
    const BOOL handled = ColorRow(request, color, changed);
    if (changed)
        Invalidate();
    return handled;
}

BOOL CUserControl::BackgroundColorRow(REQUESTITEM* request, CUserControl* control)
{
    return control->RepaintedColorRow(request, control->m_backgroundColor);
}

BOOL CUserControl::TextColorRow(REQUESTITEM* request, CUserControl* control)
{
    return control->RepaintedColorRow(request, control->m_textColor);
}

BOOL CUserControl::BitmapRow(REQUESTITEM* request, CUserControl* control)
{
    if (IsTextGet(request))
        return PutText(request, control->m_bitmap.Name());
    // A set answers 0 when the picture is unknown.
    return IsTextSet(request) && control->SetBitmap(LineSafe(TextOf(request)));
}

BOOL CUserControl::CaptionRow(REQUESTITEM* request, CUserControl* control)
{
    // A window-title caption takes no get and ignores a set, which is accepted with 1.
    if (control->m_captionKind == CaptionKind::Title)
        return IsTextSet(request);
    if (!TextRow(request, control->m_caption))
        return 0;
    if (IsTextSet(request))
        control->CaptionChanged();
    return 1;
}

void CUserControl::CaptionChanged() const
{
    // Repaints only while there is a caption.
    if (!m_caption.empty())
        Invalidate();
}

BOOL CUserControl::TextRow(REQUESTITEM* request, std::string& text)
{
    if (IsTextGet(request))
        return PutText(request, text);
    if (!IsTextSet(request))
        return 0;
    text = LineSafe(TextOf(request));
    return 1;
}

BOOL CUserControl::ClickRow(REQUESTITEM* request, CUserControl* control) { return TextRow(request, control->m_click); }

BOOL CUserControl::ConnectionRow(REQUESTITEM* request, CUserControl* control)
{
    // Connections are only set here; a get answers 0, and OnSave writes them under code 1.
    if (!IsTextSet(request))
        return 0;
    a_ConnectionChanged(LineSafe(TextOf(request)).c_str(), control, control->m_targetNames, control->m_connections,
                        control->m_requests);
    return 1;
}

BOOL CUserControl::FontRow(REQUESTITEM* request, CUserControl* control)
{
    if (IsTextGet(request))
        return PutText(request, a_GetFontString(control->m_font));
    if (!IsTextSet(request))
        return 0;
    const bool drawn = control->m_captionKind == CaptionKind::Drawn;
    HFONT font = nullptr;
    // A drawn caption accepts an empty text as no font; any other text must name a font, or the
    // request answers 0 and the font stays as it was.
    if (!(drawn && !*TextOf(request)) && !(font = a_GetFont(TextOf(request))))
        return 0;
    control->m_font = font;
    // The window keeps its old font when the new one is none.
    if (control->m_hWnd && font)
        control->m_hWnd->setFont(*font);
    if (drawn)
        control->CaptionChanged();
    else
        control->Invalidate();
    return 1;
}

BOOL CUserControl::IntervalRow(REQUESTITEM* request, CUserControl* control)
{
    if (IsTextGet(request))
        return PutText(request, std::to_string(control->m_dwTimer));
    int interval = 0;
    // Negative values and text that is not a number are refused.
    if (!IsTextSet(request) || sscanf(TextOf(request), "%d", &interval) != 1 || interval < 0)
        return 0;
    control->m_dwTimer = uint32_t(interval);
    return 1;
}

BOOL CUserControl::LayerRow(REQUESTITEM* request, CUserControl* control)
{
    if (IsTextGet(request))
        return PutText(request, print_list_based_char(&control->m_dwLayers, 32, 0, 'u'));
    if (!IsTextSet(request))
        return 0;
    // A set always answers 1.
    put_list_based_char(TextOf(request), &control->m_dwLayers, 32, 0, 'u');
    return 1;
}
