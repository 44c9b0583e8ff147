// Entries of the main menu that run keyword lines, and the tool bar's (accepted, unused).

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "RequestValues.h"
#include "basalt.h"

namespace keywords {

BOOL InsertMenuItem(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL InsertToolBarItem(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL RemoveMenuItem(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords
