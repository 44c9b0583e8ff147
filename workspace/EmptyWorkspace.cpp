#include "EmptyWorkspace.h"

#include "basalt.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <map>

namespace EmptyWorkspace {
namespace {

const QColor BAND_EDGE(50, 52, 201);
const QColor BAND_MIDDLE(72, 176, 238);

struct Logo {
    bool loaded = false;
    QImage image;
};

// Loaded once per run; a file that could not be read is tried again next time.
std::map<bool, Logo>& Logos()
{
    static std::map<bool, Logo> logos;
    return logos;
}

// The quarters' gradient depends only on the size; kept for the last size drawn.
struct QuarterCache {
    QSize size;
    QImage image;
};

QuarterCache& Quarters()
{
    static QuarterCache cache;
    return cache;
}

const QImage* LoadLogo(bool ownName)
{
    Logo& logo = Logos()[ownName];
    if (logo.loaded)
        return &logo.image;
    QImage image(QString::fromStdString(a_MakeFullPathName(nullptr, LogoFile(ownName))));
    if (image.isNull())
        return nullptr;
    // Magenta is transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                line[x] = 0;
    }
    logo.image = std::move(image);
    logo.loaded = true;
    return &logo.image;
}

void DrawBands(QPainter& dc, const QRect& client)
{
    const int half = client.height() / 2;
    QLinearGradient upper(0, client.top(), 0, client.top() + half);
    upper.setColorAt(0, BAND_EDGE);
    upper.setColorAt(1, BAND_MIDDLE);
    dc.fillRect(QRect(client.left(), client.top(), client.width(), half), upper);
    QLinearGradient lower(0, client.top() + half, 0, client.top() + client.height());
    lower.setColorAt(0, BAND_MIDDLE);
    lower.setColorAt(1, BAND_EDGE);
    dc.fillRect(QRect(client.left(), client.top() + half, client.width(), client.height() - half), lower);
}

// Each quarter: two triangles from its outer corner (blue 64) over the midpoints of its edges
// (black) to the centre (blue 192); by symmetry blue = 64 (1 - max(s, t)) + 192 min(s, t) with
// s, t the distances from the outer edges relative to the half sides.
void DrawQuarters(QPainter& dc, const QRect& client)
{
    QuarterCache& cache = Quarters();
    if (cache.size != client.size()) {
        const int w = std::max(client.width(), 1);
        const int h = std::max(client.height(), 1);
        QImage image(w, h, QImage::Format_RGB32);
        const double hw = std::max(w / 2.0, 1.0);
        const double hh = std::max(h / 2.0, 1.0);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const double t = std::min(std::min(y, h - 1 - y) / hh, 1.0);
            for (int x = 0; x < w; ++x) {
                const double s = std::min(std::min(x, w - 1 - x) / hw, 1.0);
                const int blue = int(64 * (1 - std::max(s, t)) + 192 * std::min(s, t) + 0.5);
                line[x] = qRgb(0, 0, std::clamp(blue, 0, 255));
            }
        }
        cache = QuarterCache{client.size(), std::move(image)};
    }
    dc.drawImage(client.topLeft(), cache.image);
}

} // namespace

const char* LogoFile(bool ownName)
{
    return ownName ? "\\Bitmaps\\Kelonet.bmp" : "\\Bitmaps\\setup.bmp";
}

void Draw(QPainter& dc, const QRect& client, bool ownName)
{
    if (client.isEmpty())
        return;
    if (ownName)
        DrawBands(dc, client);
    else
        DrawQuarters(dc, client);
    if (const QImage* logo = LoadLogo(ownName)) {
        const int left = client.width() / 2 - logo->width() / 2;
        const int top = client.height() / 2 - logo->height() / 2;
        dc.drawImage(client.left() + left, client.top() + top, *logo);
    }
}

void Reset()
{
    Logos().clear();
    Quarters() = QuarterCache{};
}

} // namespace EmptyWorkspace
