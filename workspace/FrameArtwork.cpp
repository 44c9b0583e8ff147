/*
 * Draws each frame picture in code whenever its resource number is asked for; nothing is cached,
 * so each call builds a fresh image. Tool bar strips are rows of square slots on magenta, the key
 * colour that ImageFromStrip turns transparent, with glyph functions painting the slots whose
 * indices kToolBar1 and kToolBar2 name. The splash uses magenta the same way for its cut corners,
 * while the tray icon uses real transparency.
 */
#include "FrameArtwork.h"

#include "CommandIds.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Must match the 0xFF00FF key that ImageFromStrip and the empty-workspace logo loader clear to
// transparent.
const QColor kMagenta(255, 0, 255);

using Glyph = std::function<void(QPainter&, const QRectF&, bool hot)>;

// Each glyph draws at fixed pixel offsets inside its slot, so the shapes assume the 16 or 17 pixel
// slots of the strips; hot picks a lighter or stronger fill for the Active icon state.
void DrawPage(QPainter& p, const QRectF& r, bool hot)
{
    QPainterPath page;
    page.moveTo(r.left() + 3, r.top() + 1);
    page.lineTo(r.right() - 6, r.top() + 1);
    page.lineTo(r.right() - 2, r.top() + 5);
    page.lineTo(r.right() - 2, r.bottom() - 1);
    page.lineTo(r.left() + 3, r.bottom() - 1);
    page.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(hot ? QColor(255, 255, 220) : Qt::white);
    p.drawPath(page);
}

void DrawOpen(QPainter& p, const QRectF& r, bool hot)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(hot ? QColor(255, 220, 90) : QColor(230, 190, 60));
    p.drawRect(QRectF(r.left() + 1, r.top() + 5, r.width() - 4, r.height() - 7));
    p.drawLine(QPointF(r.left() + 1, r.top() + 5), QPointF(r.left() + 5, r.top() + 3));
}

void DrawReload(QPainter& p, const QRectF& r, bool hot)
{
    p.setPen(QPen(hot ? QColor(0, 140, 0) : QColor(0, 100, 0), 2));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: the arc starts at 30 degrees and spans 300,
    // leaving a gap beside the short stroke.
    p.drawArc(r.adjusted(3, 3, -3, -3), 30 * 16, 300 * 16);
    p.drawLine(QPointF(r.right() - 4, r.top() + 2), QPointF(r.right() - 4, r.top() + 6));
}

void DrawSave(QPainter& p, const QRectF& r, bool hot)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(hot ? QColor(80, 80, 200) : QColor(40, 40, 160));
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + 4, r.top() + 1, r.width() - 9, 5));
}

void DrawPrint(QPainter& p, const QRectF& r, bool hot)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(hot ? QColor(200, 200, 200) : QColor(160, 160, 160));
    p.drawRect(QRectF(r.left() + 1, r.top() + 6, r.width() - 3, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + 4, r.top() + 1, r.width() - 9, 5));
}

void DrawAbout(QPainter& p, const QRectF& r, bool hot)
{
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? QColor(60, 120, 255) : QColor(20, 80, 200));
    p.drawEllipse(r.adjusted(1, 1, -2, -2));
    p.setPen(Qt::white);
    QFont font("Sans Serif");
    // In a 16 pixel slot the question mark is 11 pixels high.
    font.setPixelSize(int(r.height()) - 5);
    font.setBold(true);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, "?");
}

void DrawLamp(QPainter& p, const QRectF& r, bool hot, QColor colour)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(hot ? colour.lighter(130) : colour);
    p.drawEllipse(r.adjusted(2, 2, -3, -3));
}

// A strip of square images; slots without a glyph stay transparent (magenta).
QImage DrawStrip(int count, int size, const std::vector<std::pair<int, Glyph>>& glyphs, bool hot)
{
    // Format_RGB32 has no alpha, so slots without a glyph stay pure magenta until ImageFromStrip
    // keys them out.
    QImage image(count * size, size, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter p(&image);
    // Without antialiasing, every edge pixel is either the glyph colour or exact magenta; blended
    // edge pixels would not match the key and would show as a fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& [index, glyph] : glyphs)
        glyph(p, QRectF(index * size, 0, size, size), hot);
    return image;
}

QImage DrawToolBar1(bool hot)
{
    // Twelve 16 pixel slots, of which only 0, 1, 2, 3, 9 and 11 are drawn: the image indices
    // kToolBar1 uses.
    return DrawStrip(12, 16,
                     {{0, DrawPage}, {1, DrawOpen}, {2, DrawReload}, {3, DrawSave}, {9, DrawPrint},
                      {11, DrawAbout}},
                     hot);
}

QImage DrawToolBar2(bool hot)
{
    Glyph online = [](QPainter& p, const QRectF& r, bool h) { DrawLamp(p, r, h, QColor(0, 190, 0)); };
    Glyph offline = [](QPainter& p, const QRectF& r, bool h) { DrawLamp(p, r, h, QColor(200, 0, 0)); };
    // Two 17 pixel slots: a green lamp for online and a red one for offline.
    return DrawStrip(2, 17, {{0, online}, {1, offline}}, hot);
}

// The splash picture: a rounded panel on a magenta background, so the cut-away corners show
// the desktop.
QImage DrawSplash()
{
    // Only the corners outside the 24 pixel radius keep the magenta.
    const int w = 620, h = 194;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, QColor(40, 70, 140));
    gradient.setColorAt(1, QColor(150, 180, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRect(0, 0, w, h), 24, 24);
    p.setPen(Qt::white);
    QFont font("Sans Serif");
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 30, w, 90), Qt::AlignCenter, "Kelo-Net");
    return image;
}

QImage DrawTrayIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 80, 200));
    // The corner radius scales with the size: 3.2 pixels at 16, with a 12 pixel letter.
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
    p.setPen(Qt::white);
    QFont font("Sans Serif");
    font.setPixelSize(size - 4);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "K");
    return image;
}

}  // namespace

// Unknown numbers give a null QImage, which CreateToolBar1 and CreateToolBar2 check before
// building their bars.
QImage LoadBitmapResource(int id)
{
    switch (id) {
    case IDB_SPLASH:
        return DrawSplash();
    case IDB_TOOLBAR1:
        return DrawToolBar1(false);
    case IDB_TOOLBAR1_HOT:
        return DrawToolBar1(true);
    case IDB_TOOLBAR2:
        return DrawToolBar2(false);
    case IDB_TOOLBAR2_HOT:
        return DrawToolBar2(true);
    default:
        return QImage();
    }
}

QIcon LoadIconResource(int id, int size)
{
    if (id != IDI_TRAY)
        return QIcon();
    return QIcon(QPixmap::fromImage(DrawTrayIcon(size)));
}
