#pragma once
// How the document's root answers the object protocol in a window of its own (the framework's
// CRootWindow) where no workspace view is its window.

#include "ObjectWindow.h"

class CDocumentHost;

WINDOWPROC RootWindowProc(CDocumentHost& root);
