#include "RootWindowProc.h"

#include "CDocumentHost.h"
#include "basalt.h"

namespace {

// The root's answers to the object protocol.
struct RootProtocol {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT operator()(UINT message, WPARAM wParam, LPARAM lParam) { return WindowProc(message, wParam, lParam); }

    CDocumentHost* m_root;
};

}  // namespace

WINDOWPROC RootWindowProc(CDocumentHost& root)
{
    return RootProtocol{&root};
}

LRESULT RootProtocol::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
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
