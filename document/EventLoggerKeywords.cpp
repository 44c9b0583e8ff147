// The event log's settings: they live in the main frame's logger and in "Kelo.INI", which is
// written again after every change.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "RequestValues.h"
#include "../workspace/CMainFrame.h"
#include "basalt.h"

namespace keywords {

BOOL EventLoggerFile(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL EventLoggerFileSize(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL EventLoggerFilter(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL EventLoggerPeriod(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords
