// Projects and keyword-line files: open, save, run and check sums.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "RequestValues.h"
#include "basalt.h"

namespace keywords {

BOOL File(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Fp(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Load(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL NewObject(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL ResourceFile(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Save(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Script(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords
