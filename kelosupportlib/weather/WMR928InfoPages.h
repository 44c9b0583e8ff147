#pragma once
// The weather display's information pages as texts in their places on a 540 x 260 client area.
// Page 1: mean wind speed and chill, yesterday's and the total rain since its start, the four dew
// points, the sea-level pressure, the minute telegram and the radio clock, each with its sensor's
// status bits (bit 0 first). Page 2: the rain of today, this week, this month and this year, the
// maximum rain and wind speed and each sensor's lowest and highest temperature, with their times.

#include "weather/WMR928DATA.h"

#include <QRect>
#include <QString>

#include <ctime>
#include <vector>

class QPainter;

// One text of a page. A value's area is filled white before it is drawn, so a repaint leaves no
// trace of an older value; a label is drawn as it stands, in a box widened to its text.
struct WMR928INFOTEXT {
    QRect rect;
    QString text;
    bool value;
};
using WMR928INFOPAGE = std::vector<WMR928INFOTEXT>;

// A conversion of seconds since 1970 to local calendar time; null when it fails.
using LOCALTIMECONVERSION = std::tm* (*)(const std::time_t*, std::tm*);

// A record's time in local time, "dd.mm.yyyy hh:mm"; "--.--.---- --:--" when the conversion fails.
QString FormatWMR928Time(int32_t time, LOCALTIMECONVERSION convert = &localtime_r);

WMR928INFOPAGE WMR928InfoPage1(const WMR928DATA& record);
// Page 2 on the local date `today`, which gives the week's number.
WMR928INFOPAGE WMR928InfoPage2(const WMR928DATA& record, const std::tm& today);

void PaintWMR928InfoPage1(QPainter& dc, const WMR928DATA& record);
void PaintWMR928InfoPage2(QPainter& dc, const WMR928DATA& record, const std::tm& today);
