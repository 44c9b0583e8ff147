/*
 * Paints a wall station in four steps: the symbol with its key colour cleared, then a filled state
 * field with its text when the status word matches a state row, then the online or offline lamp
 * while the station is connected, then the address as three digits (7 shows as 007). Both texts
 * are drawn in a font that is shrunk until the text fits its rectangle.
 */
#include "StationPainting.h"

#include "CStationPictures.h"
#include "ColorConversion.h"
#include "VexoStationState.h"
#include "basalt.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kOrange = 0x0080FF;

struct StateRow {
    uint32_t mask;
    StationStateText look;
};
// Rows are tried in order, and the first whose mask shares a bit with the status wins, so a status
// carrying both the error and the wait-config bits shows ERR.
const StateRow kStates[] = {
    {VEXO_STATUS_NOT_USED, {"...\nNOT\nUSED\n...", kRed}},
    {VEXO_STATUS_ERROR, {"...\nERR\n...", kRed}},
    {VEXO_STATUS_UPDATE_FIRMWARE, {"...\nUPD\nFW\n...", kOrange}},
    {VEXO_STATUS_WAIT_FIRMWARE, {"...\nWAIT\nFW\n...", kOrange}},
    {VEXO_STATUS_WAIT_CONFIG, {"...\nWAIT\nCFG\n...", kOrange}},
    {VEXO_STATUS_UPDATE_CONFIG, {"...\nUPD\nCFG\n...", kOrange}},
};

const QRect kStateRect(1, 1, 26, 53);     // (1, 1, 27, 54)
const QRect kAddressRect(12, 55, 14, 8);  // (12, 55, 26, 63)
const QPoint kLampPoint(4, 57);

// The font the text was designed in, made smaller until the text fits: the design font is
// seldom installed, and its stand-in is wider.
QFont FittingFont(const char* description, const QString& text, const QRect& rect, int flags)
{
    HFONT shared = a_GetFont(description);
    QFont font = shared ? *shared : QFont();
    // Steps down half a point at a time from the shared font's size. A text that never fits keeps
    // the last size above 1. A font sized in pixels reports -1 and is returned unchanged.
    for (qreal points = font.pointSizeF(); points > 1; points -= 0.5) {
        font.setPointSizeF(points);
        if (rect.contains(QFontMetrics(font).boundingRect(rect, flags, text)))
            break;
    }
    return font;
}

void DrawText(QPainter& dc, const char* fontDescription, const QRect& rect, const QString& text)
{
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter;
    dc.setFont(FittingFont(fontDescription, text, rect, flags));
    dc.setPen(Qt::black);
    dc.drawText(rect, flags, text);
}

void DrawTransparent(QPainter& dc, const QPoint& at, const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000) == CStationPictures::TRANSPARENT_COLOR)
                line[x] = 0;
    }
    dc.drawImage(at, image);
}

}  // namespace

StationStateText StationStateOf(uint32_t status)
{
    for (const StateRow& row : kStates)
        if (status & row.mask)
            return row.look;
    return {nullptr, 0};
}

// The state text of a status, from the table the module paints its stations with: for a test that
// loads the module.
MODULE_EXPORT const char* StationStateTextOfModule(uint32_t status) { return StationStateOf(status).text; }

void PaintStation(QPainter& dc, const CStationPictures& pictures, const StationLook& look)
{
    DrawTransparent(dc, QPoint(0, 0), pictures.Symbol());
    const StationStateText state = StationStateOf(look.status);
    if (state.text) {
        dc.fillRect(kStateRect, ToQColor(state.fill));
        DrawText(dc, "Small Fonts,7", kStateRect, QString::fromLatin1(state.text));
    }
    if (look.connected)
        DrawTransparent(dc, kLampPoint,
                        look.status & VEXO_STATUS_ONLINE ? pictures.OnlineLamp() : pictures.OfflineLamp());
    DrawText(dc, "Small Fonts,5", kAddressRect, QString::asprintf("%03d", look.address));
}
