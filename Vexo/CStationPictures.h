#pragma once
// The pictures every wall station shares: its symbol and the two lamps that say whether it is
// online. Magenta marks their transparent pixels.

#include <QImage>

class CStationPictures {
public:
    CStationPictures();

    const QImage& Symbol() const { return m_symbol; }
    const QImage& OnlineLamp() const { return m_online; }
    const QImage& OfflineLamp() const { return m_offline; }

    static constexpr QRgb TRANSPARENT_COLOR = 0xFFFF00FF;

private:
    QImage m_symbol;   // 29 x 66
    QImage m_online;   // 5 x 5
    QImage m_offline;  // 5 x 5
};
