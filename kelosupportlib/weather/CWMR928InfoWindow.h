#pragma once
// The weather display's information window: page 1 or 2 of the display's record, whichever the
// display's info page names at each repaint. It keeps no data of its own; a click closes it.

#include "CPopupWindow.h"

class WMR928PROPERTIES;

class CWMR928InfoWindow : public CPopupWindow {
public:
    static constexpr const char* CLASS_NAME = "WMR928INFO";
    static constexpr const char* TITLE = "WMR928Info";

    // The window class's factory: the creation parameter is the display, the parent its window.
    static HWND Create(const CREATESTRUCT& cs);

    CWMR928InfoWindow(QWidget* owner, const WMR928PROPERTIES& control);

protected:
    void PaintClient(QPainter& dc, const QSize& client) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const WMR928PROPERTIES& m_control;
};
