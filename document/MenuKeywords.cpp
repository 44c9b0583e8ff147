// Entries of the main menu that run keyword lines, and the tool bar's (accepted, unused).

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "InsertedMenuItems.h"
#include "RequestValues.h"
#include "basalt.h"

namespace keywords {

namespace {

// A malformed value is refused; a sound one that the menu can not take now still counts as run.
BOOL Report(MenuResult result, const std::string& error, REQUESTITEM* request, CDocumentHost* root)
{
    if (result == MenuResult::Done)
        return 1;
    const char* value = TextOf(request);
    if (result == MenuResult::Malformed) {
        EDITTRACE(root->m_hTraceWnd, "%s refused (%s): %s", KeywordOf(request), error.c_str(), value);
        return 0;
    }
    EDITTRACE(root->m_hTraceWnd, "%s: %s: %s", KeywordOf(request), error.c_str(), value);
    return 1;
}

}  // namespace

BOOL InsertMenuItem(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    std::string error;
    const MenuResult result = InsertMenuCommand(root->MenuCommands(), MainMenu(root), value, error);
    return Report(result, error, request, root);
}

BOOL InsertToolBarItem(REQUESTITEM* request, CDocumentHost*)
{
    return SetTextOf(request) ? 1 : 0;
}

// menuitem and removemenuitem.
BOOL RemoveMenuItem(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    std::string error;
    const MenuResult result = RemoveMenuCommand(root->MenuCommands(), MainMenu(root), value, error);
    return Report(result, error, request, root);
}

}  // namespace keywords
