/*
 * Builds the window procedure that routes the root's application messages to its handlers; the
 * lambda captures the root by reference, so the root must outlive the procedure it returns. Any
 * other message answers 0.
 */
#include "RootWindowProc.h"

#include "CDocumentHost.h"
#include "basalt.h"

WINDOWPROC RootWindowProc(CDocumentHost& root)
{
    return [&root](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        switch (message) {
        case WM_APP_REQUEST:
            // The request travels in lParam; wParam is not passed on.
            return root.OnMessage(0, long(lParam));
        case WM_APP_LINE:
            return root.OnLoad(UINT(wParam), long(lParam));
        case WM_APP_SAVE:
            return root.OnSystem(UINT(wParam), long(lParam));
        case WM_APP_LISTCTRL:
            return root.OnSaveToListCtrl(UINT(wParam), long(lParam));
        case WM_APP_ACTIVELAYER:
            return root.GetActiveLayer();
        case WM_APP_DISPLAYNAME:
            return a_AnswerDisplayName(lParam, "doc");
        case WM_APP_GETHOSTINFO:
            return a_AnswerHostinfo(&root);
        default:
            return 0;
        }
    };
}
