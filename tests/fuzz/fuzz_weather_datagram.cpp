// A datagram on the weather stations' port, as any sender on the network may send it: the weather
// display's store step, the needle's way to the direction it carries, the panel drawn from the
// record and both information pages drawn from it. Only a record of the accepted size changes
// anything; a second, identical one changes nothing; a needle aimed at the direction ends its
// animation on it, and a needle not aimed (the direction is the one the display already held)
// stays where it stands.
#include "weather/CWMR928Data.h"
#include "weather/CWMR928Needle.h"
#include "weather/CWMR928Panel.h"
#include "FuzzSupport.h"
#include "weather/WMR928InfoPages.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <ctime>

namespace {

CWMR928Needle CheckedNeedle(const CWMR928Data::Stored& stored)
{
    CWMR928Needle needle;
    const double start = needle.Angle();
    if (stored.directionChanged)
        needle.Aim(stored.direction);
    int steps = 1;
    while (!needle.Step())
        ++steps;
    if (steps > CWMR928Needle::MAX_STEPS || needle.Target() >= 360)
        abort();
    if (stored.directionChanged ? needle.Angle() != needle.Target() : needle.Angle() != start)
        abort();
    return needle;
}

// Both pages, on today and on the day of the record's highest wind (any value a station sends).
void PaintInfoPages(const WMR928DATA& record)
{
    QImage image(540, 260, QImage::Format_RGB32);
    QPainter dc(&image);
    PaintWMR928InfoPage1(dc, record);
    const std::time_t now = std::time(nullptr);
    const std::time_t recorded = record.windSpeedMaxTime;
    for (const std::time_t* moment : {&now, &recorded}) {
        std::tm today{};
        if (localtime_r(moment, &today))
            PaintWMR928InfoPage2(dc, record, today);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    CWMR928Data record;
    const CWMR928Data::Stored stored = record.Store(data, size);
    if (size != CWMR928Data::DATAGRAM_SIZE) {
        if (stored.changed != 0 || record.ChangeMask() != 0)
            abort();
        return 0;
    }
    if (record.Store(data, size).changed != 0)
        abort();
    const CWMR928Needle needle = CheckedNeedle(stored);
    CWMR928Panel panel;
    panel.Take(record, true);
    QImage face(430, 400, QImage::Format_RGB32);
    QPainter dc(&face);
    panel.Draw(dc, face.size(), needle, {});
    dc.end();
    PaintInfoPages(record.Record());
    return 0;
}
