// Every document a test makes has a window of its own, as the program's has until its view
// takes that place.
#include "CPNDoc.h"
#include "CRootWindow.h"

namespace {

const bool g_rootWindowFactorySet = (CPNDoc::SetRootWindowFactory(&CRootWindow::Create), true);

}  // namespace
