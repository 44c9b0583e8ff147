#pragma once
// The root object's window until the workspace view takes that place: it hands the object
// protocol to the root and is the parent of the project's page windows.

#include "CHostWindow.h"

class CDocumentHost;

class CRootWindow : public CHostWindow {
public:
    explicit CRootWindow(CDocumentHost* root, QWidget* parent = nullptr);
    ~CRootWindow() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDocumentHost* m_root;
};
