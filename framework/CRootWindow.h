#pragma once
// The window of a root object that is no widget itself (the document's root until the workspace
// view takes that place): it hands the object protocol to the root's window procedure and is the
// parent of the root's page windows. While it lives it is the root's window.

#include "CHostWindow.h"
#include "HOSTINFO.h"

#include <memory>

class BASALT_EXPORT CRootWindow : public CHostWindow {
public:
    CRootWindow(HOSTINFO* root, WINDOWPROC proc, QWidget* parent = nullptr);
    ~CRootWindow() override;
    // A factory of root windows for those who own them as object windows.
    static std::unique_ptr<CObjectWindow> Create(HOSTINFO* root, WINDOWPROC proc);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HOSTINFO* m_root;
    WINDOWPROC m_proc;
};
