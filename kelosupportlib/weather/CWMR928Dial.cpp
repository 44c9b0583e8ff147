#include "weather/CWMR928Dial.h"

#include "weather/CWMR928Panel.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// The dial of the library loaded now; one library instance holds one.
const CWMR928Dial* g_current = nullptr;

}  // namespace

CWMR928Dial::CWMR928Dial() : m_image(Make()) { g_current = this; }

CWMR928Dial::~CWMR928Dial()
{
    if (g_current == this)
        g_current = nullptr;
}

const QImage* CWMR928Dial::Image() { return g_current ? &g_current->m_image : nullptr; }

QImage CWMR928Dial::Make()
{
    QImage dial(SIZE, SIZE, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&dial);
    dc.setRenderHint(QPainter::Antialiasing);
    dc.fillRect(QRect(-1, -1, SIZE + 1, SIZE + 1), CWMR928Panel::FACE);
    // From the mark east of the centre, one chord of the circle and a turn of 10 degrees at a time.
    const double step = 10 * std::numbers::pi / 180;
    dc.translate(122, 62);
    for (int mark = 0; mark < 36; ++mark) {
        dc.fillRect(QRectF(0, -1, 2, 2), Qt::black);
        dc.translate(60 * std::cos(step) - 60, 60 * std::sin(step));
        dc.rotate(10);
    }
    return dial;
}
