/*
 * Draws each picture of the configuration window with QPainter into RGB32 images once, in the
 * constructor, and hands them out by const reference. Each helper starts from a filled background
 * and paints outlines, fields, a round lamp or text over it.
 */
#include "CVexoConfigPictures.h"

#include "CVexoDiagnosticsPresenter.h"

#include <QPainter>

namespace {

QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A front unit: a light plate with a darker field per button row, the knob below on a Vexo-4.
QImage DrawFront(bool vexo4)
{
    // A pen rectangle of 93 x 188 covers 94 x 189 pixels, so the outline lies on the image's
    // border. Six rows end at 8 + 29 * 5 + 22 = 175; four rows end at 117, which leaves room for
    // the knob centred at y 151 with radius 18.
    QImage image = Filled(94, 189, QColor(236, 236, 232));
    QPainter dc(&image);
    dc.setPen(QColor(120, 120, 120));
    dc.drawRect(0, 0, 93, 188);
    const int rows = vexo4 ? 4 : 6;
    for (int r = 0; r < rows; ++r)
        dc.fillRect(6, 8 + 29 * r, 82, 22, QColor(250, 250, 250));
    if (vexo4) {
        dc.setBrush(QColor(90, 90, 90));
        dc.drawEllipse(QPoint(47, 151), 18, 18);
    }
    return image;
}

QImage DrawRound(int size, QColor colour, QColor background)
{
    QImage image = Filled(size, size, background);
    QPainter dc(&image);
    dc.setRenderHint(QPainter::Antialiasing);
    dc.setPen(colour.darker(150));
    dc.setBrush(colour);
    // Inset by one pixel so the darker outline stays inside the square.
    dc.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return image;
}

QImage DrawKey()
{
    QImage image = Filled(15, 15, QColor(236, 236, 232));
    QPainter dc(&image);
    dc.setPen(QColor(80, 80, 80));
    dc.setBrush(QColor(200, 200, 200));
    dc.drawRect(0, 0, 14, 14);
    return image;
}

// The wall plate: a frame with three slot openings at the slots' places on the page.
QImage DrawWall()
{
    QImage image = Filled(399, 278, QColor(200, 200, 196));
    QPainter dc(&image);
    dc.setPen(QColor(96, 96, 96));
    dc.drawRect(0, 0, 398, 277);
    // The page draws the wall at x 252, so this white field lands at page x 259, under the
    // transparent panel-name edit of the same size.
    dc.fillRect(7, 24, 97, 15, QColor(255, 255, 255));
    for (int slot = 0; slot < 3; ++slot)
        dc.fillRect(39 + 114 * slot - 1, 44, 98, 193, QColor(70, 70, 70));
    return image;
}

QImage DrawPageLamp(QColor colour, const char* text)
{
    QImage image = Filled(52, 15, QColor(40, 40, 40));
    QPainter dc(&image);
    dc.fillRect(2, 2, 11, 11, colour);
    dc.setPen(Qt::white);
    QFont font = dc.font();
    font.setPixelSize(9);
    dc.setFont(font);
    dc.drawText(QRect(15, 0, 37, 15), Qt::AlignCenter, text);
    return image;
}

}  // namespace

CVexoConfigPictures::CVexoConfigPictures()
    : m_front4(DrawFront(true)), m_front6(DrawFront(false)),
      m_led(DrawRound(8, QColor(0, 200, 0), QColor(250, 250, 250))), m_key(DrawKey()), m_wall(DrawWall()),
      m_online(DrawPageLamp(QColor(0, 200, 0), "ONLINE")), m_offline(DrawPageLamp(QColor(200, 0, 0), "OFFLINE")),
      m_set(DrawRound(20, QColor(220, 0, 0), QColor(212, 208, 200))),
      m_clear(DrawRound(20, QColor(0, 190, 0), QColor(212, 208, 200))),
      m_unknown(DrawRound(20, QColor(128, 128, 128), QColor(212, 208, 200)))
{
}

const QImage& CVexoConfigPictures::ErrorLamp(int id) const
{
    switch (id) {
    case CVexoDiagnosticsPresenter::LAMP_SET:
        return m_set;
    case CVexoDiagnosticsPresenter::LAMP_CLEAR:
        return m_clear;
    default:
        return m_unknown;
    }
}
