/*
 * Paints a mouse-transparent static: the fill first, then a one-pixel frame, then centred Latin-1
 * text, skipping any part whose colour is NONE, so later parts draw over earlier ones.
 */
#include "CVexoCtrlStatic.h"

#include "basalt.h"

#include <QPainter>

namespace {

QColor Colour(uint32_t rgb) { return QColor::fromRgb(QRgb(rgb)); }

}  // namespace

CVexoCtrlStatic::CVexoCtrlStatic(QWidget* parent, int id) : QWidget(parent)
{
    setObjectName(QString::number(id));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CVexoCtrlStatic::SetFrameColour(uint32_t colour)
{
    m_frame = colour;
    update();
}

void CVexoCtrlStatic::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    if (m_fill != NONE)
        dc.fillRect(rect(), Colour(m_fill));
    if (m_frame != NONE) {
        dc.setPen(Colour(m_frame));
        dc.setBrush(Qt::NoBrush);
        // A one-pixel pen on drawRect covers one pixel past the given width and height, hence the
        // -1.
        dc.drawRect(0, 0, width() - 1, height() - 1);
    }
    if (m_textColour != NONE) {
        // If no font is found, the painter's current font is used.
        if (HFONT font = a_GetFont(m_font.c_str()))
            dc.setFont(*font);
        dc.setPen(Colour(m_textColour));
        dc.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(m_text.c_str()));
    }
}
