#pragma once
// The weather display's information window: page 1 or 2 of the display's record, whichever the
// display's info page names at each repaint. It keeps no data of its own; a click closes it.

#include "CControlPopup.h"

class WMR928PROPERTIES;

class CWMR928InfoWindow : public CControlPopup<CWMR928InfoWindow, WMR928PROPERTIES> {
public:
    static constexpr const char* CLASS_NAME = "WMR928INFO";
    static constexpr const char* TITLE = "WMR928Info";

    using CControlPopup::CControlPopup;

protected:
    void PaintClient(QPainter& dc, const QSize& client) override;
};
