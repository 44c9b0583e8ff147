/*
 * Hosts a CWeatherHistory in a popup and connects its fetch thread to the window. The completion
 * callback queues Fetched onto the user-interface thread, which rebuilds the curve from the shared
 * samples and repaints. A left click moves the date by one day and starts a new fetch for the
 * client's current width.
 */
#include "weather/CWMR928GraphWindow.h"

#include "weather/PaintWMR928Graph.h"

#include <QMouseEvent>

HWND CWMR928GraphWindow::Create(const CREATESTRUCT& cs)
{
    auto* window = new CWMR928GraphWindow(cs.hwndParent, cs.cx);
    window->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    return window;
}

// The fetch reports on its own thread; the curve is rebuilt on the window's.
CWMR928GraphWindow::CWMR928GraphWindow(QWidget* owner, int width)
    : CPopupWindow(owner, TITLE),
      m_history([this] { a_QueueToUiThread(this, [this] { Fetched(); }); })
{
    // When no history command is set, Fetch returns false and the graph stays empty.
    m_history.Fetch(width - MARGINS);
}

void CWMR928GraphWindow::Fetched()
{
    m_history.Rebuild();
    update();
}

void CWMR928GraphWindow::PaintClient(QPainter& dc, const QSize& client) { PaintWMR928Graph(dc, m_history, client); }

void CWMR928GraphWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QRect client = ClientRect();
    // A click left of the client's horizontal middle goes back a day; a click at the middle or to
    // its right goes forward a day.
    m_history.MoveDays(event->position().x() - client.left() < client.width() / 2.0 ? -1 : 1);
    m_history.Fetch(client.width() - MARGINS);
}
