/*
 * Lays out the weather display's two information pages as lists of boxed texts, then paints them.
 * Page 1 is built from the kPage1 table, one row every 20 pixels: a label, a value, and status
 * digits when the row has a status reader. The builder then adds the start of the total rain
 * beside its row. Page 2 is built from kPage2 in the same way, with the week's label computed from
 * the given date. The builders need no painter. Paint fills each value box white, widens each
 * label box to its text and draws everything without wrapping.
 */
#include "weather/WMR928InfoPages.h"

#include "WeekNumber.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace {

using Record = WMR928DATA;

constexpr int kLabelX = 20;
constexpr int kLabelWidth = 180;
constexpr int kRowHeight = 20;
constexpr int kStatusX = 430;
constexpr int kStatusWidth = 100;

// The status bits as digits, bit 0 first.
QString Bits(uint32_t status, int count)
{
    QString digits;
    for (int bit = 0; bit < count; ++bit)
        digits += QChar(status >> bit & 1 ? '1' : '0');
    return digits;
}

// For the record's whole-degree fields (wind chill and dew points).
QString Degrees(int32_t value) { return QString::asprintf("%d \u00b0C", value); }

// ---- page 1 -------------------------------------------------------------------------------------

struct Page1Row {
    // The value's box width on page 1. A null status reader means the row gets no digits, and
    // `bits` is then unused.
    const char* label;
    int valueWidth;
    QString (*value)(const Record&);
    uint32_t (*status)(const Record&);  // null: no status digits
    int bits;
};

// Rows lie at y = 20, 40, 60, 80 and so on. The total rain is the fourth row, so it sits at
// kTotalRainY. Moving it breaks the "seit" text placed beside it.
const Page1Row kPage1[] = {
    {"Windgeschw. im Mittel:", 200,
     [](const Record& r) { return QString::asprintf("%g km/h", double(r.windSpeedMean) * 3.6); }, nullptr, 0},
    {"Gefühlte Temperatur bei Wind:", 200, [](const Record& r) { return Degrees(r.windChill); },
     [](const Record& r) { return r.windStatus; }, 5},
    {"Gestrige Regenmenge:", 50, [](const Record& r) { return QString::asprintf("%g mm", double(r.rainYesterday)); },
     nullptr, 0},
    {"Gesamtregenmenge:", 70, [](const Record& r) { return QString::asprintf("%g mm", double(r.rainTotal)); },
     [](const Record& r) { return r.rainStatus; }, 4},
    {"Außensensor Taupunkt:", 50, [](const Record& r) { return Degrees(r.outdoor.dewPoint); },
     [](const Record& r) { return r.outdoor.status; }, 3},
    {"Innensensor Taupunkt:", 50, [](const Record& r) { return Degrees(r.indoorDewPoint); },
     [](const Record& r) { return r.indoorStatus; }, 3},
    {"Sensor 2 Taupunkt:", 50, [](const Record& r) { return Degrees(r.sensor2.dewPoint); },
     [](const Record& r) { return r.sensor2.status; }, 3},
    {"Sensor 3 Taupunkt:", 50, [](const Record& r) { return Degrees(r.sensor3.dewPoint); },
     [](const Record& r) { return r.sensor3.status; }, 3},
    {"Meeresluftdruck:", 70, [](const Record& r) { return QString::asprintf("%g mbar", double(r.seaLevelPressure)); },
     [](const Record& r) { return r.indoorStatus; }, 3},
    {"Minutentelegramm", 350, [](const Record& r) { return QString::asprintf("%d", r.minuteMinutes); },
     [](const Record& r) { return r.minuteStatus; }, 1},
    {"Funkuhr", 180,
     [](const Record& r) {
         // The radio clock's fields are shown as the record holds them, with no conversion.
         return QString::asprintf("%02d.%02d.%04d %02d:%02d", r.clockDay, r.clockMonth, r.clockYear, r.clockHour,
                                  r.clockMinute);
     },
     [](const Record& r) { return r.clockStatus; }, 1},
};
constexpr int kTotalRainY = 80;

// ---- page 2 -------------------------------------------------------------------------------------

QString RainSince(const Record& r, float start) { return QString::asprintf("%.1f mm", double(r.rainTotal - start)); }

QString Extremes(float lowest, float highest, int32_t lowestTime, int32_t highestTime)
{
    // Example: lowest 4.0 and highest 21.5 give "4.0 °C ... 21.5 °C", then a tab and both times in
    // parentheses.
    return QString::asprintf("%.1f \u00b0C ... %.1f \u00b0C\t(", double(lowest), double(highest)) +
           FormatWMR928Time(lowestTime) + ',' + FormatWMR928Time(highestTime) + ')';
}

QString SensorExtremes(const WMR928SENSOR& s) { return Extremes(s.lowest, s.highest, s.lowestTime, s.highestTime); }

struct Page2Row {
    // A null label marks the row whose label is built from the week number. labelWidth is its
    // box's width.
    const char* label;
    int labelWidth;
    QString (*value)(const Record&);
};

const Page2Row kPage2[] = {
    {"Regen heute:", 180, [](const Record& r) { return RainSince(r, r.rainAtDayStart); }},
    {nullptr, 220, [](const Record& r) { return RainSince(r, r.rainAtWeekStart); }},  // the week's label
    {"Regen im diesem Monat:", 180, [](const Record& r) { return RainSince(r, r.rainAtMonthStart); }},
    {"Regen im diesem Jahr:", 180, [](const Record& r) { return RainSince(r, r.rainAtYearStart); }},
    {"Max. Regenmenge:", 180,
     [](const Record& r) {
         return QString::asprintf("%.1f mm\t(", double(r.rainMax)) + FormatWMR928Time(r.rainMaxTime) + ')';
     }},
    {"Max. Windgeschwindigkeit:", 180,
     [](const Record& r) {
         return QString::asprintf("%g km/h\t(", double(r.windSpeedMax) * 3.6) + FormatWMR928Time(r.windSpeedMaxTime) +
                ')';
     }},
    {"Temperatur (Außen):", 380, [](const Record& r) { return SensorExtremes(r.outdoor); }},
    {"Temperatur (Innen):", 380,
     [](const Record& r) {
         return Extremes(r.indoorLowest, r.indoorHighest, r.indoorLowestTime, r.indoorHighestTime);
     }},
    {"Temperatur (Sensor 2):", 380, [](const Record& r) { return SensorExtremes(r.sensor2); }},
    {"Temperatur (Sensor 3):", 380, [](const Record& r) { return SensorExtremes(r.sensor3); }},
};

// ---- drawing ------------------------------------------------------------------------------------

// Tahoma 9 pt; where another face stands in for it, its semi-condensed cut, whose widths are near
// Tahoma's, so that the values fit the boxes laid out for them.
QFont PageFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    // QFontInfo names the face actually matched, so a different family means Tahoma was replaced.
    if (QFontInfo(font).family() != font.family())
        font.setStretch(QFont::SemiCondensed);
    return font;
}

void Paint(QPainter& dc, const WMR928INFOPAGE& page)
{
    const QFont font = PageFont();
    dc.setFont(font);
    dc.setPen(Qt::black);
    QTextOption format(Qt::AlignLeft | Qt::AlignTop);
    format.setWrapMode(QTextOption::NoWrap);
    // Tab stops at 110 and 410 pixels place the texts that follow a tab, such as the times after
    // the extremes.
    format.setTabArray({110, 410});
    const QFontMetrics metrics(font);
    for (const WMR928INFOTEXT& text : page) {
        // Only labels are widened. A value keeps its box, so the white fill covers exactly where
        // the value is drawn.
        QRect place = text.rect;
        if (text.value)
            dc.fillRect(place, Qt::white);
        else
            place.setWidth(std::max(place.width(), metrics.horizontalAdvance(text.text)));
        dc.drawText(QRectF(place), text.text, format);
    }
}

}  // namespace

QString FormatWMR928Time(int32_t time, LOCALTIMECONVERSION convert)
{
    // The record's 32-bit time is widened to time_t for the converter. For example, 0 in a zone
    // one hour east of UTC gives "01.01.1970 01:00".
    const std::time_t seconds = time;
    std::tm local{};
    if (!convert(&seconds, &local))
        return QStringLiteral("--.--.---- --:--");
    return QString::asprintf("%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                             local.tm_hour, local.tm_min);
}

WMR928INFOPAGE WMR928InfoPage1(const WMR928DATA& record)
{
    WMR928INFOPAGE page;
    int y = 20;
    for (const Page1Row& row : kPage1) {
        page.push_back({QRect(kLabelX, y, kLabelWidth, kRowHeight), QString::fromUtf8(row.label), false});
        page.push_back({QRect(220, y, row.valueWidth, kRowHeight), row.value(record), true});
        if (row.status)
            page.push_back({QRect(kStatusX, y, kStatusWidth, kRowHeight), Bits(row.status(record), row.bits), true});
        y += kRowHeight;
    }
    // Since when the total rain is counted, beside it.
    page.push_back({QRect(280, kTotalRainY, 180, kRowHeight), QStringLiteral("seit"), false});
    // Hour and minute come first, then the day. The year is not padded.
    page.push_back({QRect(310, kTotalRainY, 110, kRowHeight),
                    QString::asprintf("%02d:%02d %02d.%02d.%d", record.rainTotalStartHour, record.rainTotalStartMinute,
                                      record.rainTotalStartDay, record.rainTotalStartMonth, record.rainTotalStartYear),
                    true});
    return page;
}

WMR928INFOPAGE WMR928InfoPage2(const WMR928DATA& record, const std::tm& today)
{
    WMR928INFOPAGE page;
    int y = 20;
    for (const Page2Row& row : kPage2) {
        // WeekNumber is computed only for the row without a fixed label.
        const QString label = row.label ? QString::fromUtf8(row.label)
                                        : QString::asprintf("Regen in akt. Woche (KW %d):", WeekNumber(today));
        page.push_back({QRect(kLabelX, y, row.labelWidth, kRowHeight), label, false});
        // On page 2 every value starts at x = 200 in a 350-pixel box, unlike page 1's 220 and
        // per-row widths.
        page.push_back({QRect(200, y, 350, kRowHeight), row.value(record), true});
        y += kRowHeight;
    }
    return page;
}

// Both pages are rebuilt from the record on every paint.
void PaintWMR928InfoPage1(QPainter& dc, const WMR928DATA& record) { Paint(dc, WMR928InfoPage1(record)); }

void PaintWMR928InfoPage2(QPainter& dc, const WMR928DATA& record, const std::tm& today)
{
    Paint(dc, WMR928InfoPage2(record, today));
}
