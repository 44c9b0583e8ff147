#include "CStationPictures.h"

#include <QPainter>

namespace {

QImage TransparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(CStationPictures::TRANSPARENT_COLOR));
    return image;
}

// A wall panel seen from the front: a light housing, a dark display and two rows of keys.
QImage DrawSymbol()
{
    QImage image = TransparentImage(29, 66);
    QPainter painter(&image);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(224, 224, 224));
    painter.drawRect(0, 0, 28, 65);
    painter.fillRect(4, 5, 21, 12, QColor(16, 32, 96));
    for (int row = 0; row < 4; ++row) {
        painter.fillRect(5, 24 + row * 10, 7, 6, QColor(160, 160, 160));
        painter.fillRect(17, 24 + row * 10, 7, 6, QColor(160, 160, 160));
    }
    return image;
}

// A round lamp: the corners stay transparent.
QImage DrawLamp(QColor colour)
{
    QImage image = TransparentImage(5, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool corner = (x == 0 || x == 4) && (y == 0 || y == 4);
            if (!corner)
                image.setPixelColor(x, y, colour);
        }
    }
    return image;
}

}  // namespace

CStationPictures::CStationPictures()
    : m_symbol(DrawSymbol()), m_online(DrawLamp(QColor(0, 200, 0))), m_offline(DrawLamp(QColor(200, 0, 0)))
{
}
