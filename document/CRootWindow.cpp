/*
 * Window of the root object: it registers itself as the root's m_hWnd for as long as it lives and
 * forwards the application's object messages to the root. The answer of each message is the root's
 * return value, and a message it does not know gets 0.
 */
#include "CRootWindow.h"

#include "CDocumentHost.h"
#include "basalt.h"

CRootWindow::CRootWindow(CDocumentHost* root, QWidget* parent) : CHostWindow(parent), m_root(root)
{
    if (m_root)
        m_root->m_hWnd = this;
}

CRootWindow::~CRootWindow()
{
    // The handle is cleared only while it still points here, so a window that has since taken the
    // place keeps it.
    if (m_root && m_root->m_hWnd == this)
        m_root->m_hWnd = nullptr;
}

LRESULT CRootWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a root, every message gets 0.
    if (!m_root)
        return 0;
    switch (message) {
    case WM_APP_REQUEST:
        return m_root->OnMessage(0, long(lParam));
    case WM_APP_LINE:
        return m_root->OnLoad(UINT(wParam), long(lParam));
    case WM_APP_SAVE:
        return m_root->OnSystem(UINT(wParam), long(lParam));
    case WM_APP_LISTCTRL:
        return m_root->OnSaveToListCtrl(UINT(wParam), long(lParam));
    case WM_APP_ACTIVELAYER:
        return m_root->GetActiveLayer();
    case WM_APP_DISPLAYNAME:
        return a_AnswerDisplayName(lParam, "doc");
    case WM_APP_GETHOSTINFO:
        return a_AnswerHostinfo(m_root);
    default:
        return 0;
    }
}
