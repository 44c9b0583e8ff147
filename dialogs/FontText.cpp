/*
 * Converts between QFont records and the framework's font text. Sizes become whole points and
 * weights become bold or not bold.
 */
#include "FontText.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MIN_POINTS = 1;
constexpr int MAX_POINTS = 1000;
constexpr double POINTS_PER_INCH = 72.0;
constexpr double PIXELS_PER_INCH = 96.0;

}  // namespace

int PointSizeOf(const QFont& record)
{
    // For a font sized in pixels pointSizeF is not positive, so pixels are converted: 16 px gives
    // 16*72/96 = 12 points.
    const double points = record.pointSizeF() > 0 ? record.pointSizeF()
                                                  : record.pixelSize() * POINTS_PER_INCH / PIXELS_PER_INCH;
    return std::clamp(int(std::lround(points)), MIN_POINTS, MAX_POINTS);
}

std::string FontTextOf(const QFont& record)
{
    QFont font(record.family(), PointSizeOf(record));
    // Weights below QFont::Bold, such as DemiBold, count as not bold.
    font.setBold(record.weight() >= QFont::Bold);
    font.setItalic(record.italic());
    return a_GetFontString(&font);
}

QFont FontRecordOf(HFONT font)
{
    return font ? *font : QApplication::font();
}
