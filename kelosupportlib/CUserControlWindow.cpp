/*
 * Turns Qt widget events into window messages and routes them to the control object the window
 * owns. WindowProc answers the object protocol (host info, requests, lines, saving) itself and
 * hands every other message to the control. Mouse messages the control does not take in
 * MouseMessage go through OnMouse, which may post them on to the root's window or to the parent
 * widget, with the point mapped into the parent's coordinates. The control is attached in the
 * constructor after the geometry is set, and detached in the destructor.
 */
#include "CUserControlWindow.h"

#include "MouseMessages.h"
#include "WindowFunctions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Compared for equality: only this exact key state counts, so a press that also holds another
// button or key goes to the parent.
constexpr WPARAM kPropertyClick = MK_RBUTTON | MK_SHIFT | MK_CONTROL;
// A left press with Ctrl alone is forwarded to the root even when m_nEditMark is zero.
constexpr WPARAM kForcedMove = MK_LBUTTON | MK_CONTROL;

// The virtual-key code of a key: digits, letters and the space bar are their (capital) characters,
// the keypad's digits 0x60 to 0x69; 0 for the keys a control does not take.
WPARAM VirtualKey(const QKeyEvent* event)
{
    const int key = event->key();
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    // Keypad digits become 0x60 plus the digit, so Key_7 with the keypad modifier gives 0x67.
    if (digit && (event->modifiers() & Qt::KeypadModifier))
        return WPARAM(0x60 + key - Qt::Key_0);
    // Qt's codes for digits, capital letters and space equal their ASCII values, so they pass
    // unchanged.
    if (digit || (key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Space)
        return WPARAM(key);
    return 0;
}

}  // namespace

CUserControlWindow::CUserControlWindow(const CREATESTRUCT& cs, std::unique_ptr<CUserControl> control)
    : QWidget(cs.hwndParent), CObjectWindow(this), m_control(std::move(control))
{
    setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    m_control->Attach(this, cs);
    // Without this Qt delivers no drag events, and dragEnterEvent and dropEvent never run.
    setAcceptDrops(true);
}

// Detach runs while m_control still holds the object; the unique_ptr destroys it only after this
// body.
CUserControlWindow::~CUserControlWindow() { m_control->Detach(); }

LRESULT CUserControlWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CUserControl& control = *m_control;
    switch (message) {
    case WM_APP_GETHOSTINFO:
        return a_AnswerHostinfo(&control);
    case WM_APP_REQUEST:
        return control.OnMessage(UINT(wParam), long(lParam));
    case WM_APP_LINE:
        return control.OnLoad(UINT(wParam), long(lParam));
    // Save and list messages return 0 whatever the control answers, and the list call always gets
    // code 0.
    case WM_APP_SAVE:
        control.OnSave(UINT(wParam), long(lParam));
        return 0;
    case WM_APP_LISTCTRL:
        control.OnSaveToListCtrl(0, long(lParam));
        return 0;
    case WM_TIMER:
        return control.OnTimer(UINT(wParam), long(lParam));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        OnMouse(message, wParam, lParam);
        return 0;
    // This includes the key-ups from keyReleaseEvent and middle-button presses, which OnMouse
    // never sees.
    default:
        return control.WindowMessage(message, wParam, lParam);
    }
}

void CUserControlWindow::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A control that takes the message skips all default handling, forwarding included.
    if (m_control->MouseMessage(message, wParam, lParam))
        return;
    switch (message) {
    case WM_MOUSEMOVE: {
        const QPoint point = UnpackPoint(lParam);
        m_control->OnMouseMove(wParam, point.x(), point.y());
        ForwardToRoot(message, wParam, lParam);
        break;
    }
    case WM_LBUTTONDOWN:
        if (m_control->m_nEditMark || wParam == kForcedMove)
            ForwardToRoot(message, wParam, lParam);
        break;
    case WM_LBUTTONUP:
        m_control->OnLeftButtonUp();
        break;
    case WM_RBUTTONDOWN:
        // Short-circuit: OnPropertyClick runs only for the exact Ctrl+Shift right state; any other
        // press, or one the control declines, goes to the parent.
        if (wParam != kPropertyClick || !m_control->OnPropertyClick())
            ForwardToParent(message, wParam, lParam);
        break;
    default:
        break;
    }
}

// Only a control that lies directly on the root's page hands its input to the root.
void CUserControlWindow::ForwardToRoot(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a parent there is no root search, and a root without a window gets nothing.
    HOSTINFO* root = m_control->m_pParent ? a_FindRootHostinfo(m_control.get()) : nullptr;
    if (!root || !root->m_hWnd || parentWidget() != root->m_hWnd)
        return;
    // The point is mapped into the parent's coordinates, which are the root window's because the
    // check above requires the parent to be that window.
    PostMessage(root->m_hWnd, message, wParam, PackPoint(mapToParent(UnpackPoint(lParam))));
}

void CUserControlWindow::ForwardToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (parentWidget())
        PostMessage(parentWidget(), message, wParam, PackPoint(mapToParent(UnpackPoint(lParam))));
}

void CUserControlWindow::paintEvent(QPaintEvent*)
{
    // The page shows through where the control does not paint: that is its background slice.
    QPainter dc(this);
    m_control->Paint(dc, size());
}

void CUserControlWindow::mouseMoveEvent(QMouseEvent* event)
{
    WindowProc(WM_MOUSEMOVE, MouseKeyState(event), PackPoint(event->position().toPoint()));
}

void CUserControlWindow::mousePressEvent(QMouseEvent* event)
{
    const LPARAM point = PackPoint(event->position().toPoint());
    // Only left, right and middle presses become messages; other buttons are dropped.
    if (event->button() == Qt::LeftButton)
        WindowProc(WM_LBUTTONDOWN, MouseKeyState(event), point);
    else if (event->button() == Qt::RightButton)
        WindowProc(WM_RBUTTONDOWN, MouseKeyState(event), point);
    else if (event->button() == Qt::MiddleButton)
        WindowProc(WM_MBUTTONDOWN, MouseKeyState(event), point);
}

void CUserControlWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left release is passed on.
    if (event->button() == Qt::LeftButton)
        WindowProc(WM_LBUTTONUP, MouseKeyState(event), PackPoint(event->position().toPoint()));
}

void CUserControlWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted, so dropEvent never sees anything else.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CUserControlWindow::dropEvent(QDropEvent* event)
{
    m_control->Drop(event);
    event->acceptProposedAction();
}

void CUserControlWindow::keyReleaseEvent(QKeyEvent* event)
{
    const WPARAM key = VirtualKey(event);
    // Auto-repeats and keys without a code go to QWidget's default, which passes them to the
    // parent; each physical release reaches the control once, with lParam 0.
    if (event->isAutoRepeat() || key == 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    WindowProc(WM_KEYUP, key, 0);
}
