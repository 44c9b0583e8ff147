// Windows the framework builds from templates, and saved user controls inserted into a page.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "RequestValues.h"
#include "basalt.h"

namespace keywords {

BOOL ImportTemplate(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL NewUserControl(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Template(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Ui(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords
