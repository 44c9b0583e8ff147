// Objects and windows made from lines (controls, plug-in windows, dialogs), and the commands
// that drive modules and object windows.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "RequestValues.h"
#include "basalt.h"

#include <QWidget>

#include <cstring>
#include <string>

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
    if (rootWindow && window->parentWidget() != rootWindow)
        window->setParent(rootWindow);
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
    auto* object = reinterpret_cast<HOSTINFO*>(SendMessage(window, WM_APP_GETHOSTINFO, 0, 0));
    if (!object) {
        EDITTRACE(root->m_hTraceWnd, "Control has no object: %s", value);
        return 0;
    }
    root->PlaceNewObject(object, keepOnPage);
    root->PrimeRenamingCache(QuotedName(value), object);
    return 1;
}

}  // namespace

BOOL Bitmap(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL ClassDialog(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL Control(REQUESTITEM* request, CDocumentHost* root)
{
    return CreateControl(a_CreateControl, true, request, root);
}

BOOL Dialog(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL DropControl(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL LButtonDblClk(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Message(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL MfcControl(REQUESTITEM* request, CDocumentHost* root)
{
    return CreateControl(a_CreateMFCControl, false, request, root);
}

BOOL NewBitmap(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL TextBox(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords
