/*
 * Gives a root object a window. It claims the root's m_hWnd while alive and releases it only if it
 * is still its own. It forwards every message to the given procedure, answering 0 when there is
 * none.
 */
#include "CRootWindow.h"

CRootWindow::CRootWindow(HOSTINFO* root, WINDOWPROC proc, QWidget* parent)
    : CHostWindow(parent), m_root(root), m_proc(std::move(proc))
{
    if (m_root)
        m_root->m_hWnd = this;
}

CRootWindow::~CRootWindow()
{
    if (m_root && m_root->m_hWnd == this)
        m_root->m_hWnd = nullptr;
}

std::unique_ptr<CObjectWindow> CRootWindow::Create(HOSTINFO* root, WINDOWPROC proc)
{
    return std::make_unique<CRootWindow>(root, std::move(proc));
}

LRESULT CRootWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_proc ? m_proc(message, wParam, lParam) : 0;
}
