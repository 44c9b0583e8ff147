#include "weather/CWMR928InfoWindow.h"

#include "weather/WMR928InfoPages.h"
#include "weather/WMR928PROPERTIES.h"

#include <QMouseEvent>

HWND CWMR928InfoWindow::Create(const CREATESTRUCT& cs)
{
    return CreateForControl<CWMR928InfoWindow, WMR928PROPERTIES>(cs);
}

CWMR928InfoWindow::CWMR928InfoWindow(QWidget* owner, const WMR928PROPERTIES& control)
    : CPopupWindow(owner, TITLE), m_control(control)
{
}

void CWMR928InfoWindow::PaintClient(QPainter& dc, const QSize&)
{
    const WMR928DATA record = m_control.Data().Record();
    if (m_control.InfoPage() == 1)
        PaintWMR928InfoPage1(dc, record);
    else
        PaintWMR928InfoPage2(dc, record, a_GetLocalTime());
}

void CWMR928InfoWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FadeOutAndDestroy(this);
}
