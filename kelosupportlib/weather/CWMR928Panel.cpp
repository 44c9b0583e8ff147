/*
 * Keeps the texts and state that the panel shows and paints the whole control from them. Take
 * reads the change mask and a snapshot of the record from CWMR928Data, refreshes the texts of the
 * changed items and returns the region they cover for a partial repaint. Draw paints the face,
 * labels, values, forecast picture and gauge, and the gauge is drawn through DrawGauge with the
 * needle that the caller passes in. Constexpr tables hold the place of every label and value, and
 * static checks keep them inside EXTENT.
 */
#include "weather/CWMR928Panel.h"

#include "weather/CWMR928Data.h"
#include "weather/CWMR928Dial.h"
#include "weather/CWMR928Needle.h"
#include "KeloBitmap.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

constexpr const char* kFontFace = "Tahoma";

QFont Font(int points, bool bold = false)
{
    QFont font(kFontFace, points);
    font.setBold(bold);
    return font;
}

struct Label {
    const char* text;
    QRect rect;
    Qt::Alignment alignment;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// The texts are UTF-8 and are converted when drawn; the rectangles are in panel coordinates.
constexpr Label kLabels[] = {
    {"Temperatur", {180, 20, 120, 20}, Qt::AlignCenter},
    {"Luftfeuchtigkeit", {300, 20, 120, 20}, Qt::AlignCenter},
    {"Außensensor", {20, 50, 140, 20}, kLeft},
    {"Innensensor", {20, 75, 140, 20}, kLeft},
    {"Sensor 2 (Keller)", {20, 100, 160, 20}, kLeft},
    {"Sensor 3 (Schlafzimmer)", {20, 125, 160, 20}, kLeft},
    {"Regensensor", {20, 165, 140, 20}, kLeft},
    {"Luftdruck", {20, 190, 140, 20}, kLeft},
    {"Wettervorhersage", {20, 230, 150, 20}, kLeft},
};

// %g drops trailing zeros, so 21.5 prints as "21.5 °C" and 20 prints as "20 °C".
QString Degrees(float value) { return QString::asprintf("%g °C", double(value)); }
QString Percent(int32_t value) { return QString::asprintf("%d %%", value); }

// A value of the panel: its place, its change bit and its text.
struct ValueItem {
    QRect rect;
    int bit;
    QString (*text)(const WMR928DATA&);
};

// The order of these entries is the order of m_values, and the static_assert below ties their
// count to VALUES.
constexpr ValueItem kValues[] = {
    {{180, 50, 120, 20}, CWMR928Data::OutdoorTemperature,
     [](const WMR928DATA& r) { return Degrees(r.outdoor.temperature); }},
    {{300, 50, 120, 20}, CWMR928Data::OutdoorHumidity, [](const WMR928DATA& r) { return Percent(r.outdoor.humidity); }},
    {{180, 75, 120, 20}, CWMR928Data::IndoorTemperature,
     [](const WMR928DATA& r) { return Degrees(r.indoorTemperature); }},
    {{300, 75, 120, 20}, CWMR928Data::IndoorHumidity, [](const WMR928DATA& r) { return Percent(r.indoorHumidity); }},
    {{180, 100, 120, 20}, CWMR928Data::Sensor2Temperature,
     [](const WMR928DATA& r) { return Degrees(r.sensor2.temperature); }},
    {{300, 100, 120, 20}, CWMR928Data::Sensor2Humidity,
     [](const WMR928DATA& r) { return Percent(r.sensor2.humidity); }},
    {{180, 125, 120, 20}, CWMR928Data::Sensor3Temperature,
     [](const WMR928DATA& r) { return Degrees(r.sensor3.temperature); }},
    {{300, 125, 120, 20}, CWMR928Data::Sensor3Humidity,
     [](const WMR928DATA& r) { return Percent(r.sensor3.humidity); }},
    {{180, 165, 120, 20}, CWMR928Data::RainRate,
     [](const WMR928DATA& r) { return QString::asprintf("%d mm/h", r.rainRate); }},
    {{180, 190, 120, 20}, CWMR928Data::Pressure,
     [](const WMR928DATA& r) { return QString::asprintf("%d mbar", r.pressure); }},
};

constexpr bool WithinExtent(const QRect& rect)
{
    const QRect& extent = CWMR928Panel::EXTENT;
    return rect.left() >= extent.left() && rect.top() >= extent.top() && rect.right() <= extent.right() &&
           rect.bottom() <= extent.bottom();
}

// This is checked at compile time, so a region that Take returns from these rectangles never
// reaches beyond EXTENT.
static_assert(WithinExtent(CWMR928Panel::GAUGE) && WithinExtent(CWMR928Panel::FORECAST) && [] {
    for (const Label& label : kLabels)
        if (!WithinExtent(label.rect))
            return false;
    for (const ValueItem& item : kValues)
        if (!WithinExtent(item.rect))
            return false;
    return true;
}(), "the panel's extent holds every item");
static_assert(std::size(kValues) == CWMR928Panel::VALUES);

// The change bits the panel clears when it draws their items; the gauge's stays set.
constexpr uint32_t kClearedBits = [] {
    // WindDirection is left out, so Take never clears that bit, and each Take retakes the gauge
    // while the bit stays set.
    uint32_t bits = CWMR928Data::Mask(CWMR928Data::Forecast) | CWMR928Data::Mask(CWMR928Data::WindSpeed);
    for (int bit : {CWMR928Data::OutdoorTemperature, CWMR928Data::OutdoorHumidity, CWMR928Data::IndoorTemperature,
                    CWMR928Data::IndoorHumidity, CWMR928Data::Sensor2Temperature, CWMR928Data::Sensor2Humidity,
                    CWMR928Data::Sensor3Temperature, CWMR928Data::Sensor3Humidity, CWMR928Data::RainRate,
                    CWMR928Data::Pressure})
        bits |= CWMR928Data::Mask(bit);
    return bits;
}();

// Where the speed stands inside the gauge.
constexpr QRect kSpeedInGauge{32, 63, 60, 40};

// The speed arrives in metres per second. For example, 2.5 gives "9.0\nkm/h", drawn on two lines.
QString SpeedText(float metresPerSecond) { return QString::asprintf("%.1f\nkm/h", double(metresPerSecond) * 3.6); }

}  // namespace

const QColor CWMR928Panel::FACE{170, 213, 255};
const QColor CWMR928Panel::GAUGE_FACE{173, 216, 230};

int CWMR928Panel::PictureIndex(uint8_t forecast)
{
    // Four codes select the first four pictures. Any other value, including the 0 of a new panel,
    // gives index 4.
    switch (forecast) {
    case 3:
        return 0;
    case 12:
        return 1;
    case 6:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

QRegion CWMR928Panel::Take(CWMR928Data& data, bool full)
{
    // The two reads take the lock separately. A datagram stored between them adds bits that are
    // drawn now but not cleared, so they are drawn again on the next Take rather than lost.
    const uint32_t taken = data.TakeChanges(kClearedBits);
    // With full, every bit counts as changed, so every item is retaken; only the bits in
    // kClearedBits have been cleared.
    const uint32_t bits = full ? ~uint32_t(0) : taken | data.ChangeMask();
    const auto changed = [bits](int bit) { return (bits & CWMR928Data::Mask(bit)) != 0; };
    // One snapshot serves every item, so all the texts come from the same record.
    const WMR928DATA record = data.Record();
    QRegion region;
    for (size_t i = 0; i < VALUES; ++i) {
        if (!changed(kValues[i].bit))
            continue;
        m_values[i] = kValues[i].text(record);
        region += kValues[i].rect;
    }
    if (changed(CWMR928Data::Forecast)) {
        m_forecast = record.forecast;
        region += FORECAST;
    }
    if (changed(CWMR928Data::WindDirection))
        region += TakeWind(record);
    if (changed(CWMR928Data::WindSpeed)) {
        m_speed = record.windSpeed;
        // The speed's rectangle is in gauge coordinates, so it is moved by the gauge's corner:
        // (314, 320, 60, 40).
        region += kSpeedInGauge.translated(GAUGE.topLeft());
    }
    return region;
}

QRect CWMR928Panel::TakeWind(const WMR928DATA& record)
{
    // The whole gauge is returned because the compass name and the needle can lie anywhere inside
    // it.
    m_direction = record.windDirection;
    m_speed = record.windSpeed;
    return GAUGE;
}

void CWMR928Panel::Draw(QPainter& dc, QSize size, const CWMR928Needle& needle, const Pictures& pictures) const
{
    // The whole size is filled, so any area beyond EXTENT shows the face colour.
    dc.fillRect(QRect(QPoint(), size), FACE);
    dc.setPen(Qt::black);
    dc.setFont(Font(8, true));
    for (const Label& label : kLabels)
        dc.drawText(label.rect, int(label.alignment), QString::fromUtf8(label.text));
    dc.setFont(Font(10));
    for (size_t i = 0; i < VALUES; ++i)
        dc.drawText(kValues[i].rect, Qt::AlignCenter, m_values[i]);
    // A missing picture is skipped. The clip keeps a larger bitmap inside FORECAST, and save and
    // restore stop that clip from cutting off the gauge.
    if (const KeloBitmap* picture = pictures[size_t(PictureIndex(m_forecast))]) {
        dc.save();
        dc.setClipRect(FORECAST, Qt::IntersectClip);
        picture->Draw(dc, FORECAST.x(), FORECAST.y());
        dc.restore();
    }
    dc.save();
    // The translation lets DrawGauge work in its own coordinates with (0, 0) at the gauge's
    // corner.
    dc.translate(GAUGE.topLeft());
    DrawGauge(dc, needle);
    dc.restore();
}

// The gauge with its top left corner at (0, 0): dial, face, direction, speed and the needle.
void CWMR928Panel::DrawGauge(QPainter& dc, const CWMR928Needle& needle) const
{
    dc.setRenderHint(QPainter::Antialiasing);
    // Without a dial the face, texts and needle are still drawn.
    if (const QImage* dial = CWMR928Dial::Image())
        dc.drawImage(0, 0, *dial);
    QPainterPath ring;
    ring.addEllipse(QRectF(4, 4, 116, 116));
    // The clip to the ring, which is inset 4 pixels within the 124-pixel gauge, also keeps the
    // later texts and needle inside it.
    dc.setClipPath(ring, Qt::IntersectClip);
    dc.fillPath(ring, GAUGE_FACE);
    dc.setPen(Qt::black);
    dc.setFont(Font(16));
    dc.drawText(QRect(32, 39, 60, 25), Qt::AlignCenter, CWMR928Needle::CompassName(m_direction));
    dc.setFont(Font(10));
    dc.drawText(kSpeedInGauge, Qt::AlignCenter, SpeedText(m_speed));
    const double angle = needle.Angle();
    const double radians = angle * std::numbers::pi / 180;
    // The needle's base lies on a circle of radius 38 round the centre (62, 62), with 0 degrees
    // pointing up; at 90 degrees it lies at (100, 62). The rotation then points the tip (0, -20)
    // outward, to radius 58.
    dc.translate(62 + 38 * std::sin(radians), 62 - 38 * std::cos(radians));
    dc.rotate(angle);
    const QPolygonF needleShape{{QPointF(-4, 0), QPointF(0, -20), QPointF(4, 0)}};
    // The needle is drawn solid black once it has arrived and white with an outline while it is
    // turning.
    if (needle.Arrived()) {
        dc.setPen(Qt::NoPen);
        dc.setBrush(Qt::black);
    } else {
        dc.setPen(QPen(Qt::black, 1));
        dc.setBrush(Qt::white);
    }
    dc.drawPolygon(needleShape);
}
