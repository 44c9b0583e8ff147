#pragma once
// The weather display's dial: a 124 x 124 picture in the panel's face colour with 36 tick marks
// every 10 degrees on a circle of radius 60 round its centre. Made once while the library is
// loaded, shared by every weather display, released when the library is unloaded.

#include <QImage>

class CWMR928Dial {
public:
    static constexpr int SIZE = 124;

    CWMR928Dial();
    ~CWMR928Dial();
    CWMR928Dial(const CWMR928Dial&) = delete;
    CWMR928Dial& operator=(const CWMR928Dial&) = delete;

    // The dial of the library loaded now; null while none is.
    static const QImage* Image();
    // Draws a dial.
    static QImage Make();

private:
    QImage m_image;
};
