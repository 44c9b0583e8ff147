/*
 * Each repaint reads a fresh snapshot of the shown display's record. It draws page 1 when the info
 * page is 1 and page 2 for any other value, and only page 2 gets the local time.
 */
#include "weather/CWMR928InfoWindow.h"

#include "weather/WMR928InfoPages.h"
#include "weather/WMR928PROPERTIES.h"

void CWMR928InfoWindow::PaintClient(QPainter& dc, const QSize&)
{
    const WMR928DATA record = Shown().Data().Record();
    if (Shown().InfoPage() == 1)
        PaintWMR928InfoPage1(dc, record);
    else
        PaintWMR928InfoPage2(dc, record, a_GetLocalTime());
}
