#include "TestCtlWindow.h"

#include "../ModuleObjectSupport.h"

#include <cstdio>

TestCtlWindow::TestCtlWindow(const CREATESTRUCT& cs)
    : QWidget(cs.hwndParent), CObjectWindow(this), m_control(std::make_unique<TestControl>())
{
    m_control->SetName(cs.name.c_str());
    m_control->m_pParent = static_cast<HOSTINFO*>(cs.lpCreateParams);
    m_control->m_hWnd = this;
}

// The object leaves the tree before it is deleted with its window.
TestCtlWindow::~TestCtlWindow()
{
    LeaveTreeAndClean(m_control.get());
}

HWND TestCtlWindow::Create(const CREATESTRUCT& cs)
{
    // The widget tree owns the window once it has a parent; the caller owns it until then.
    return new TestCtlWindow(cs);
}

LRESULT TestCtlWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const std::optional<LRESULT> answer = AnswerObjectProtocol(m_control.get(), message, wParam, lParam))
        return *answer;
    switch (message) {
    case WM_TIMER:
        return m_control->OnTimer(UINT(wParam), lParam);
    case WM_LBUTTONDBLCLK:
        m_control->CountDoubleClick();
        return 0;
    case WM_APP_DISPLAYNAME:
        if (!lParam)
            return 0;
        snprintf(reinterpret_cast<char*>(lParam), DISPLAYNAME_SIZE, "Test %s", m_control->GetName());
        return 1;
    default:
        return 0;
    }
}
