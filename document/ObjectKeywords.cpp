// Objects and windows made from lines (controls, plug-in windows, dialogs), and the commands
// that drive modules and object windows.

#include "KeywordHandlers.h"

#include "CBitmapObject.h"
#include "CDocumentHost.h"
#include "CDropLayout.h"
#include "CTextboxObject.h"
#include "CursorInsertPoint.h"
#include "PlacedObjectValue.h"
#include "RequestValues.h"
#include "CDocumentFrame.h"
#include "CDocumentView.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace keywords {

namespace {

// The name a control line asks for: the text between its first two double quotes.
std::string QuotedName(const char* value)
{
    const char* open = strchr(value, '"');
    const char* close = open ? strchr(open + 1, '"') : nullptr;
    return close ? std::string(open + 1, close) : std::string();
}

// A control made with the popup style lives on the page as a child of the root window.
void MakeChildOfRoot(HWND window, HWND rootWindow)
{
    const uint32_t style = a_GetWindowStyle(window);
    if (!(style & WS_POPUP))
        return;
    a_SetWindowStyle(window, (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_POPUP);
    if (rootWindow)
        SetParent(window, rootWindow);
}

using CreateFunction = HWND (*)(int, HOSTINFO*, HWND, const char*);

BOOL CreateControl(CreateFunction create, bool keepOnPage, REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    HWND window = create(0, root, root->m_hWnd, value);
    if (!window) {
        EDITTRACE(root->m_hTraceWnd, "Can not create Control: %s", value);
        return 0;
    }
    MakeChildOfRoot(window, root->m_hWnd);
    auto* object = a_GetWindowHostinfo(window);
    if (!object) {
        EDITTRACE(root->m_hTraceWnd, "Can not create Control: %s", value);
        return 0;
    }
    root->PlaceNewObject(object, keepOnPage);
    root->PrimeRenamingCache(QuotedName(value), object);
    return 1;
}

// ---- modules ----------------------------------------------------------------------------------

// A module named as a line gives it: by file title, also when the line carries a path or extension.
FNCALLBACK FindModuleCallback(const std::string& name)
{
    if (name.empty())
        return nullptr;
    CModule* module = a_GetModuleByName(name.c_str());
    if (!module)
        module = a_GetModuleByName(a_GetFileTitle(name.c_str()).c_str());
    return a_GetModuleCallback(module);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off the first blank-separated word; `rest` continues after the blanks that follow it.
std::string NextWord(const char*& rest)
{
    while (IsBlank(*rest))
        ++rest;
    const char* start = rest;
    while (*rest && !IsBlank(*rest))
        ++rest;
    std::string word(start, rest);
    while (IsBlank(*rest))
        ++rest;
    return word;
}

struct ModuleCommand {
    const char* word;
    UINT message;
};

const ModuleCommand kModuleCommands[] = {
    {"create", MODULE_CREATE},
    {"config", MODULE_CONFIG},
};

UINT ModuleCommandMessage(const std::string& command)
{
    for (const ModuleCommand& entry : kModuleCommands)
        if (strcasecmp(entry.word, command.c_str()) == 0)
            return entry.message;
    return 0;
}

// ---- dropped controls -------------------------------------------------------------------------

struct DropRequest {
    std::string module;
    std::string className;
    POINT point;
};

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole field of decimal digits with an optional sign, in the int range.
bool ParseCoordinate(const std::string& field, int32_t& value)
{
    const std::string text = Trimmed(field);
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long number = strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    value = int32_t(number);
    return true;
}

// <module>,<class>,<x>,<y>; further fields are ignored.
bool ParseDropRequest(const char* value, DropRequest& request, CDocumentHost* root)
{
    std::array<std::string, 4> fields;
    for (int n = 0; n < 4; ++n) {
        if (!a_GetPartialStringFromLine(value, ',', fields[n], n)) {
            TRACE("dropcontrol: <module>,<class>,<x>,<y> expected: %.200s\n", value);
            return false;
        }
    }
    request.module = Trimmed(fields[0]);
    request.className = Trimmed(fields[1]);
    if (request.className.empty() || request.className.size() >= DROPCONTROL_CLASS_SIZE) {
        EDITTRACE(root->m_hTraceWnd, "dropcontrol: window class must have 1 to %zu characters: %.200s",
                  DROPCONTROL_CLASS_SIZE - 1, value);
        return false;
    }
    if (!ParseCoordinate(fields[2], request.point.x) || !ParseCoordinate(fields[3], request.point.y)) {
        EDITTRACE(root->m_hTraceWnd, "dropcontrol: x and y must be numbers: %.200s", value);
        return false;
    }
    return true;
}

// The framework allocated the array for the module; it goes back the same way in every case.
struct WindowArray {
    explicit WindowArray(DropControlParam& param) : param(param) {}
    ~WindowArray() { a_Free(param.phWindows, "a_Free DropControl", 1); }
    WindowArray(const WindowArray&) = delete;
    WindowArray& operator=(const WindowArray&) = delete;
    DropControlParam& param;
};

void ShowStatusText(CDocumentHost* root, const char* text)
{
    if (CDocumentFrame* frame = FrameOf(root))
        frame->SetStatusText(text);
}

// A window whose module made no object shows the failure on the page.
void ShowMissingObjectMarker(CDocumentHost* root)
{
    if (!root->m_hWnd) {
        TRACE("dropcontrol: a new window has no object\n");
        return;
    }
    a_CreateNoteWindow(root->m_hWnd, "pHostinfo == NULL", RECT{0, 0, 125, 25});
}

void PlaceDroppedObject(CDocumentHost* root, HWND window, HOSTINFO* object, POINT at)
{
    RECT& rect = object->m_rcPosition;
    rect.right = at.x + (rect.right - rect.left);
    rect.bottom = at.y + (rect.bottom - rect.top);
    rect.left = at.x;
    rect.top = at.y;
    root->JoinActiveLayer(object);
    if (CDocumentView* view = ViewOf(root))
        view->OnUpdate(object);
    a_MoveWindowTo(window, at.x, at.y);
    ShowWindow(window, SW_SHOW);
}

void PlaceDroppedWindows(CDocumentHost* root, const DropRequest& request, const DropControlParam& param)
{
    CDocumentView* view = ViewOf(root);
    const QSize page = view ? view->GetPageSize()
                            : QSize(CDocumentView::DEFAULT_PAGE_SIDE, CDocumentView::DEFAULT_PAGE_SIDE);
    CDropLayout layout(request.point, page.width(), page.height());
    const uint32_t count = param.phWindows ? param.dwCount : 0;
    for (uint32_t i = 0; i < count; ++i) {
        HWND window = param.phWindows[i];
        if (!window) {
            EDITTRACE(root->m_hTraceWnd, "Creating Instance of %s failed", request.className.c_str());
            continue;
        }
        a_SetWindowStyle(window, a_GetWindowStyle(window) | WS_CLIPSIBLINGS);
        char status[64];
        snprintf(status, sizeof status, "%u Instance created", i);
        ShowStatusText(root, status);
        auto* object = a_GetWindowHostinfo(window);
        RECT rect{};
        a_GetChildRect(window, &rect);
        const POINT at = layout.Place(rect.right - rect.left, rect.bottom - rect.top);
        if (object)
            PlaceDroppedObject(root, window, object, at);
        else
            ShowMissingObjectMarker(root);
    }
}

// ---- requests to object windows ---------------------------------------------------------------

LRESULT SendRequest(HWND window, REQUESTITEM& request)
{
    return a_SendWindowRequest(window, &request);
}

void SetKeywordByRequests(HWND window, std::string keyword, const std::string& value)
{
    std::array<char, REQUEST_TEXT_SIZE> buffer{};
    value.copy(buffer.data(), buffer.size() - 1);
    REQUESTITEM request;
    if (!keyword.empty()) {
        request.dwOperation = REQ_FIND;
        request.dwType = 4;
        request.pValue = keyword.data();
        if (!SendRequest(window, request))
            return;
    }
    request.dwOperation = REQ_SET;
    request.dwType = TYPE_TEXT;
    request.dwLoadCode = 0;
    request.pValue = buffer.data();
    SendRequest(window, request);
}

// ---- drawn objects ----------------------------------------------------------------------------

struct DrawnObjectKind {
    const char* firstName;     // the name of forms 2 and 3
    const char* numberedName;  // tried with 1, 2, ... while a name is taken
    uint16_t typeCode;
    std::optional<PlacedObjectValue> (*parse)(const char* value);
    // The lines that give the new object what forms 2 and 3 carry.
    std::vector<std::string> (*lines)(const PlacedObjectValue& value);
};

std::vector<std::string> BitmapLines(const PlacedObjectValue& value)
{
    return {"application=" + value.application, "bitmap=" + value.picture};
}

std::vector<std::string> TextboxLines(const PlacedObjectValue& value)
{
    char colour[32];
    snprintf(colour, sizeof colour, "textcolor=0x%x", value.textColor);
    return {"font=" + value.font, "application=" + value.application, "caption=" + value.caption, colour,
            "textbackgroundcolor=none"};
}

const DrawnObjectKind kBitmapKind{"Bitmap_1", "Bitmap_%d", 1, ParseBitmapValue, BitmapLines};
const DrawnObjectKind kTextboxKind{"Textbox_1", "Textbox_%d", 0, ParseTextboxValue, TextboxLines};

// The asked name when it is free, else the first free of the kind's numbered names.
std::string FreeDrawnObjectName(CDocumentHost* root, std::string asked, const char* numbered)
{
    if (asked.size() >= HOSTINFO_NAME_SIZE)
        asked.resize(HOSTINFO_NAME_SIZE - 1);
    if (!a_FindHostinfo(root, asked.c_str()))
        return asked;
    return root->FreeNumberedName(std::string(numbered, strstr(numbered, "%d")));
}

// Shown at once where it was pasted or dropped; while a file is read the view draws it later.
// `madeAt` is where its lines drew it before it was placed: the page is drawn there again.
void ShowPastedObject(CDocumentHost* root, HOSTINFO* object, const RECT& madeAt)
{
    CDocumentView* view = root->HasInsertPoint() ? ViewOf(root) : nullptr;
    if (!view)
        return;
    view->RebuildBackground(&madeAt);
    view->OnUpdate(object);
    view->RebuildBackground(&object->m_rcPosition);
}

// Makes the object a value asks for, or nothing: a value of no form, or a line of forms 2 and 3
// that the object refuses (a picture that can not be read), leaves no object behind.
template <class Object>
BOOL CreateDrawnObject(REQUESTITEM* request, CDocumentHost* root, const DrawnObjectKind& kind)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    const std::optional<PlacedObjectValue> parsed = kind.parse(value);
    if (!parsed) {
        EDITTRACE(root->m_hTraceWnd, "%s: no object made, fields missing in %.200s", KeywordOf(request), value);
        return 0;
    }
    const std::string asked = parsed->form == PlacedObjectValue::Form::Named ? parsed->name : kind.firstName;
    const std::string name = FreeDrawnObjectName(root, asked, kind.numberedName);
    auto object = std::make_unique<Object>(root->GetView());
    object->SetName(name.c_str());
    a_InitializeHostinfo(nullptr, object.get(), root);
    object->m_hInvalidateWnd = root->m_hWnd;
    object->m_rcPosition = parsed->Rect();
    object->m_dwLayers = parsed->layers;
    object->m_wType = kind.typeCode;
    if (name.empty() || !a_AddHostinfo(root, object.get())) {
        EDITTRACE(root->m_hTraceWnd, "%s: no free name for %.200s", KeywordOf(request), asked.c_str());
        return 0;
    }
    if (parsed->form != PlacedObjectValue::Form::Named) {
        for (const std::string& line : kind.lines(*parsed)) {
            if (!a_LoadLine(object.get(), line.c_str(), root->GetLoadCode())) {
                EDITTRACE(root->m_hTraceWnd, "%s: no object made, %.200s refused", KeywordOf(request), line.c_str());
                return 0;  // the object leaves the table as it goes
            }
        }
    }
    root->PrimeRenamingCache(asked, object.get());
    const RECT madeAt = object->m_rcPosition;
    root->PlaceNewObject(object.get(), false);
    ShowPastedObject(root, object.get(), madeAt);
    (void)object.release();  // the root's table owns it; Delete ends it
    return 1;
}

}  // namespace

BOOL Bitmap(REQUESTITEM* request, CDocumentHost* root)
{
    return CreateDrawnObject<CBitmapObject>(request, root, kBitmapKind);
}

// <module> <command> <arguments>: a missing module or an unknown command does nothing.
BOOL ClassDialog(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    const char* rest = value;
    const std::string module = NextWord(rest);
    const std::string command = NextWord(rest);
    const UINT message = ModuleCommandMessage(command);
    FNCALLBACK callback = message ? FindModuleCallback(module) : nullptr;
    if (!callback) {
        TRACE("classdialog: nothing to call for %.200s\n", value);
        return 1;
    }
    std::vector<char> arguments(rest, rest + strlen(rest) + 1);  // the module may write into it
    ModuleCommandParam param;
    param.pRoot = root;
    param.pArguments = arguments.data();
    a_CallModule(callback, message, root, &param);
    return 1;
}

BOOL Control(REQUESTITEM* request, CDocumentHost* root)
{
    return CreateControl(a_CreateControl, true, request, root);
}

BOOL Dialog(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    HWND window = a_CreateDialog(1, root, value);
    if (!window)
        return 0;
    ShowWindow(window, SW_HIDE);
    return 1;
}

BOOL DropControl(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    DropRequest drop;
    if (!value || !ParseDropRequest(value, drop, root))
        return 0;
    FNCALLBACK callback = FindModuleCallback(drop.module);
    if (!callback) {
        TRACE("dropcontrol: module %.200s is not loaded or has no fnCallback\n", drop.module.c_str());
        return 0;
    }
    if (CDocumentView* view = ViewOf(root))
        drop.point = CDropLayout::SnapToGrid(drop.point, view->GetGrid());
    DropControlParam param;
    drop.className.copy(param.szClass, sizeof param.szClass - 1);
    WindowArray windows(param);
    if (!a_CallModule(callback, MODULE_CREATE, root, &param))
        return 0;
    PlaceDroppedWindows(root, drop, param);
    return 1;
}

// A missing object is no error: the line is done.
BOOL LButtonDblClk(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    if (HWND window = a_FindHwnd(root, value))
        PostMessage(window, WM_LBUTTONDBLCLK, 0, 0);
    return 1;
}

// <object path>*<keyword>=<value>; without a keyword the value goes to the object's row 0.
BOOL Message(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    std::string object, keyword, text;
    if (!a_GetObjectName(value, object)) {
        EDITTRACE(root->m_hTraceWnd, "message: no object in %.200s", value);
        return 0;
    }
    a_GetKeyword(value, keyword);
    a_GetParameter(value, text);
    HWND window = a_FindHwnd(root, object.c_str());
    if (!window) {
        TRACE("message: no window for %.200s\n", object.c_str());
        return 1;
    }
    SetKeywordByRequests(window, keyword, text);
    return 1;
}

BOOL MfcControl(REQUESTITEM* request, CDocumentHost* root)
{
    return CreateControl(a_CreateMFCControl, false, request, root);
}

// A picture file placed at the cursor on the active layer, as large as the picture.
BOOL NewBitmap(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    // A double quote would end the file name and make the rest a program the picture opens.
    if (strchr(value, '"')) {
        EDITTRACE(root->m_hTraceWnd, "newbitmap: no picture made, file name with '\"': %.200s", value);
        return 1;
    }
    std::string line = std::string("0,0,0,1x1,") + value;
    REQUESTITEM bitmap = *request;
    bitmap.pValue = line.data();
    CursorInsertPoint at(*root);
    Bitmap(&bitmap, root);
    return 1;
}

BOOL TextBox(REQUESTITEM* request, CDocumentHost* root)
{
    return CreateDrawnObject<CTextboxObject>(request, root, kTextboxKind);
}

}  // namespace keywords
