#pragma once
// The weather display's panel: the background with its labels, the values, the forecast picture
// and the wind gauge. It keeps what it shows (the texts of the values, the forecast, the wind
// direction and speed) and no picture: a paint draws the control straight into its window, whose
// paint Qt already buffers, so however large a line makes the control or however many there are,
// a panel costs the same few bytes. Taking changes answers where the items lie, so the window
// repaints only that.

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QString>

#include <array>
#include <cstdint>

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
    static constexpr size_t VALUES = 10;  // the temperatures, humidities, rain rate and pressure

    // The forecast pictures: rainy, sunny, half cloudy, cloudy, unknown; null where one is missing.
    using Pictures = std::array<const KeloBitmap*, 5>;
    // The picture's index for a forecast code.
    static int PictureIndex(uint8_t forecast);

    // Where the items lie: every label and value, the forecast and the gauge.
    static constexpr QRect EXTENT{0, 0, 420, 388};

    // Takes the items whose change bits are set (clearing them, but for the gauge's), or every
    // item when `full`; answers the region they lie in.
    QRegion Take(CWMR928Data& data, bool full);
    // Takes the wind direction and speed for the gauge; answers its place.
    QRect TakeWind(const WMR928DATA& record);

    // The whole control of `size` at (0, 0): the items as taken, the needle as it stands, and the
    // face colour around them.
    void Draw(QPainter& dc, QSize size, const CWMR928Needle& needle, const Pictures& pictures) const;

private:
    void DrawGauge(QPainter& dc, const CWMR928Needle& needle) const;

    std::array<QString, VALUES> m_values;
    uint8_t m_forecast = 0;
    uint32_t m_direction = 0;
    float m_speed = 0;
};
