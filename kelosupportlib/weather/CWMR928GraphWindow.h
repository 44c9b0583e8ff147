#pragma once
// The weather display's history graph: the temperature curve of one day from the installation's
// history command, starting with today. A click on the left half shows the day before, on the
// right half the day after; the curve shown stays until the new day's fetch has completed.

#include "CPopupWindow.h"
#include "weather/CWeatherHistory.h"

class CWMR928GraphWindow : public CPopupWindow {
public:
    static constexpr const char* CLASS_NAME = "WMR928GRAPH";
    static constexpr const char* TITLE = "WMR928Graph";
    // The plot leaves this much of the client width for its margins; the rest is the number of
    // points asked for.
    static constexpr int MARGINS = 40;

    // The window class's factory: the parent is the display's window; the creation parameter is
    // not used.
    static HWND Create(const CREATESTRUCT& cs);

    // Starts fetching today's curve with `width` - MARGINS points.
    CWMR928GraphWindow(QWidget* owner, int width);

    const CWeatherHistory& History() const { return m_history; }

protected:
    void PaintClient(QPainter& dc, const QSize& client) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Fetched();

    // Last, so that its fetch is ended and joined while the rest of the window still stands.
    CWeatherHistory m_history;
};
