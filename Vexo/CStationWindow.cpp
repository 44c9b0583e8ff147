/*
 * Hosts one CVexoWnd in a widget and routes messages to it. WindowProc handles the load, save,
 * list, timer and mouse messages itself and passes all others to the station. Qt mouse events are
 * turned into the same mouse messages with a packed point, so both paths meet in OnMouse. Moves
 * refresh the tip text, double clicks go to the station, and moves and presses are posted to the
 * parent in the parent's coordinates.
 */
#include "CStationWindow.h"

#include "CVexoApp.h"
#include "MouseMessages.h"
#include "StationPainting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// This is compared with ==, so a left press with Shift or the right button also held is not a
// forced move.
constexpr WPARAM kForcedMove = MK_LBUTTON | MK_CONTROL;

}  // namespace

CStationWindow::CStationWindow(const CREATESTRUCT& cs)
    : QWidget(cs.hwndParent), CObjectWindow(this), m_station(std::make_unique<CVexoWnd>())
{
    setFixedSize(CVexoWnd::SYMBOL_WIDTH, CVexoWnd::SYMBOL_HEIGHT);
    move(cs.x, cs.y);
    setWindowTitle(a_AnsiToQString(cs.name));
    setMouseTracking(true);
    m_station->Attach(this, cs);
}

CStationWindow::~CStationWindow() { m_station->Detach(); }

HWND CStationWindow::Create(const CREATESTRUCT& cs)
{
    // The parent window owns it; a window without a parent belongs to the caller.
    auto* window = new CStationWindow(cs);
    window->hide();
    return window;
}

LRESULT CStationWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CVexoWnd& station = *m_station;
    switch (message) {
    case WM_APP_LINE:
        return station.OnLoad(UINT(wParam), long(lParam));
    case WM_APP_SAVE:
        station.OnSave(UINT(wParam), long(lParam));
        return 0;
    case WM_APP_LISTCTRL:
        // The list call always gets 0 as its first argument; wParam is not passed on.
        station.OnSaveToListCtrl(0, long(lParam));
        return 0;
    case WM_TIMER:
        return station.OnTimer(UINT(wParam), long(lParam));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnMouse(message, wParam, lParam);
        return 0;
    default:
        return station.WindowMessage(message, wParam, lParam);
    }
}

void CStationWindow::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // The text is refreshed only while no tip is showing, so a tip already on screen is not
        // changed under the pointer.
        if (!QToolTip::isVisible())
            CVexoApp::Get().ToolTip().AddTool(this, m_station->ToolTipText());
        ForwardToParent(message, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        // A left press reaches the parent only in edit mode or with exactly the left button and
        // Control held.
        if (m_station->m_nEditMark || wParam == kForcedMove)
            ForwardToParent(message, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        ForwardToParent(message, wParam, lParam);
        break;
    case WM_LBUTTONDBLCLK:
        m_station->OnDoubleClick();
        break;
    default:
        break;
    }
}

void CStationWindow::ForwardToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For example, point (3,4) in a window placed at (100,50) is posted as (103,54).
    if (parentWidget())
        PostMessage(parentWidget(), message, wParam, PackPoint(mapToParent(UnpackPoint(lParam))));
}

void CStationWindow::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const CVexoWnd& station = *m_station;
    // The station is painted from its status, whether it has a device, and its address, with the
    // selection drawn over it afterwards.
    PaintStation(dc, CVexoApp::Get().Pictures(),
                 {station.State().status, station.GetDevice() != nullptr, station.GetAddress()});
    a_DrawSelection(m_station.get(), dc);
}

void CStationWindow::mouseMoveEvent(QMouseEvent* event)
{
    WindowProc(WM_MOUSEMOVE, MouseKeyState(event), PackPoint(event->position().toPoint()));
}

void CStationWindow::mousePressEvent(QMouseEvent* event)
{
    const LPARAM point = PackPoint(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        WindowProc(WM_LBUTTONDOWN, MouseKeyState(event), point);
    else if (event->button() == Qt::RightButton)
        WindowProc(WM_RBUTTONDOWN, MouseKeyState(event), point);
}

void CStationWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        WindowProc(WM_LBUTTONDBLCLK, MouseKeyState(event), PackPoint(event->position().toPoint()));
}
