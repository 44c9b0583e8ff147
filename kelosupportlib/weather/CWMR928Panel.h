#pragma once
// The weather display's panel, kept as a picture of the area of the control its items occupy: the
// background with its labels, the values, the forecast picture and the wind gauge. The rest of a
// larger control is the face colour alone, so however large a line makes the control, the picture
// stays that small. Each drawing step draws into the picture and answers where it drew, so the
// window repaints only that.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <array>

class CWMR928Data;
class CWMR928Needle;
class KeloBitmap;
class QPainter;
struct WMR928DATA;

class CWMR928Panel {
public:
    static const QColor FACE;        // the panel's and the dial's colour
    static const QColor GAUGE_FACE;  // inside the gauge's ring
    static constexpr QRect GAUGE{282, 257, 124, 124};
    static constexpr QRect FORECAST{20, 260, 128, 128};

    // The forecast pictures: rainy, sunny, half cloudy, cloudy, unknown; null where one is missing.
    using Pictures = std::array<const KeloBitmap*, 5>;
    // The picture's index for a forecast code.
    static int PictureIndex(uint8_t forecast);

    // Where the items lie: every label and value, the forecast and the gauge.
    static constexpr QRect EXTENT{0, 0, 420, 388};

    // A new picture for a control of that size, with its background drawn; everything else is
    // drawn next.
    void Resize(QSize size);
    QSize Size() const { return m_size; }
    const QImage& Image() const { return m_image; }
    // The whole control at (0, 0): the picture, and the face colour around it.
    void Draw(QPainter& dc) const;

    // The items whose change bits are set (clearing them, but for the gauge's), or every item when
    // `full`; answers the region drawn.
    QRegion Paint(CWMR928Data& data, const CWMR928Needle& needle, const Pictures& pictures, bool full);
    // The wind gauge: dial, face, direction, speed and the needle as it stands; answers its place.
    QRect PaintWind(const WMR928DATA& record, const CWMR928Needle& needle);

private:
    void Erase();
    void PaintForecast(uint8_t forecast, const Pictures& pictures);
    void PaintSpeed(float speed);

    QSize m_size;    // the control's
    QImage m_image;  // its top left part, up to the extent of the items
};
