/*
 * Draws one day's temperature curve from a CWeatherHistory into a client area. PaintWMR928Graph
 * does nothing until the history has a curve. It then builds a Plot from the history's scale,
 * which maps seconds and degrees to pixels. Labels come first, then the grid, then the red curve
 * on top and circles at the maximum and minimum. The painter's state is saved and restored around
 * all of it.
 */
#include "weather/PaintWMR928Graph.h"

#include "weather/CWeatherHistory.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace {

// Kept free on each side, so the plot is the client area less 40 pixels in each direction.
constexpr int kMargin = 20;
constexpr double kDay = 86400;

QFont Tahoma(int points)
{
    QFont font("Tahoma");
    font.setPointSize(points);
    return font;
}

// Maps seconds of the day and degrees to the client area: the bottom degree on the line
// height - 20, the top degree on the line 20.
class Plot {
public:
    // For a 540 x 260 client the plot is 500 x 220 pixels, starting at (20, 20).
    Plot(const QSize& client, CWeatherHistory::Scale scale)
        : m_width(client.width() - 2 * kMargin), m_height(client.height() - 2 * kMargin),
          m_clientHeight(client.height()), m_scale(scale)
    {
    }
    int Range() const { return m_scale.top - m_scale.bottom; }
    // Values beyond the scale are drawn one degree beyond it, where the plot's edge clips them.
    double Clipped(double degrees) const
    {
        // With a top of 25, a value of 30 becomes 26 and lands just outside the top grid line.
        return std::clamp(degrees, double(m_scale.bottom) - 1, double(m_scale.top) + 1);
    }
    // Example on a 500-pixel-wide plot: second 43200 (noon) gives 20 + 43200 * 500 / 86400 = 270.
    double X(double second) const { return kMargin + second * m_width / kDay; }
    double Y(double degrees) const
    {
        // Divides by Range(), so every caller here checks Range() > 0 first. Example: bottom -5,
        // top 25, height 220, client height 260, 10 degrees gives 240 - 15 * 220 / 30 = 130.
        return m_clientHeight - kMargin - (degrees - m_scale.bottom) * m_height / Range();
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
    int m_clientHeight;
    CWeatherHistory::Scale m_scale;
};

void DrawLabels(QPainter& dc, const CWeatherHistory& history, const QSize& client, const Plot& plot,
                CWeatherHistory::Scale scale)
{
    dc.setPen(QColor(0, 0, 0, 200));
    dc.setFont(Tahoma(6));
    // Seven hour labels, 3:00 to 21:00; midnight at either edge gets none. Each box starts 5
    // pixels left of its hour line.
    for (int hour = 3; hour < 24; hour += 3)
        dc.drawText(QRectF(kMargin + hour * plot.Width() / 24.0 - 5, kMargin, 180, 15), Qt::AlignLeft,
                    QString::asprintf("%d:00", hour));
    // Row d is written at the height of degree top - d, since Y(top - d) equals 20 + d * height /
    // range. The top and bottom lines get no label, and a range of 1 or less gets none at all.
    for (int d = 1; d < plot.Range(); ++d)
        dc.drawText(QRectF(kMargin, kMargin + double(d) * plot.Height() / plot.Range(), 180, 15), Qt::AlignLeft,
                    QString::asprintf("%d \u00b0C", scale.top - d));
    dc.setFont(Tahoma(8));
    auto extreme = [&](const char* name, float value, int64_t time, double y) {
        // A time of -1 means there is no extreme, so nothing is written. Otherwise the second of
        // the day becomes hh:mm; for example, 49500 gives 13:45.
        if (time >= 0)
            dc.drawText(QRectF(kMargin, y, 180, 15), Qt::AlignLeft,
                        QString::asprintf("%s %.1f \u00b0C %02lld:%02lld", name, double(value),
                                          static_cast<long long>(time / 3600),
                                          static_cast<long long>((time % 3600) / 60)));
    };
    extreme("Max", history.Maximum(), history.MaximumTime(), 5);
    extreme("Min", history.Minimum(), history.MinimumTime(), client.height() - 15);
    const std::tm day = history.CalendarDate();
    // The date is right-aligned at the plot's edge by measuring its width in the current font. The
    // box is one pixel wider than the text.
    const QString date = QString::asprintf("%02d.%02d.%d", day.tm_mday, day.tm_mon + 1, day.tm_year + 1900);
    const int width = dc.fontMetrics().horizontalAdvance(date);
    dc.drawText(QRectF(client.width() - kMargin - width, 5, width + 1, 15), Qt::AlignLeft, date);
}

void DrawGrid(QPainter& dc, const Plot& plot, CWeatherHistory::Scale scale, const QSize& client)
{
    dc.setPen(QPen(QColor(0, 0, 0, 70), 1));
    // Without a positive range, the hour lines span the whole plot area and no degree lines are
    // drawn.
    const double top = plot.Range() > 0 ? plot.Y(scale.top) : kMargin;
    const double bottom = plot.Range() > 0 ? plot.Y(scale.bottom) : client.height() - kMargin;
    // 25 hour lines, from 0 to 86400 seconds inclusive.
    for (int t = 0; t <= int(kDay); t += 3600)
        dc.drawLine(QPointF(plot.X(t), bottom), QPointF(plot.X(t), top));
    if (plot.Range() <= 0)
        return;
    for (int d = scale.bottom; d <= scale.top; ++d)
        dc.drawLine(QPointF(plot.X(0), plot.Y(d)), QPointF(plot.X(kDay), plot.Y(d)));
}

}  // namespace

void PaintWMR928Graph(QPainter& dc, const CWeatherHistory& history, const QSize& client)
{
    if (!history.HasCurve())
        return;
    const CWeatherHistory::Scale scale = history.GetScale();
    const Plot plot(client, scale);
    // Pen, brush, font and antialiasing set below stay inside this save/restore pair.
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, true);
    DrawLabels(dc, history, client, plot, scale);
    DrawGrid(dc, plot, scale, client);
    if (plot.Range() > 0) {
        QPolygonF curve;
        for (const CWeatherHistory::Point& point : history.Points())
            curve << QPointF(plot.X(point.x), plot.Y(plot.Clipped(point.y)));
        dc.setPen(QPen(Qt::red, 1));
        dc.drawPolyline(curve);
    }
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(Qt::NoBrush);
    // A missing extreme (time -1) is drawn at second 0. Without a positive range the circle sits
    // on the bottom margin line.
    auto mark = [&](int64_t time, float value) {
        const double y = plot.Range() > 0 ? plot.Y(plot.Clipped(value)) : client.height() - kMargin;
        dc.drawEllipse(QPointF(plot.X(double(std::max<int64_t>(time, 0))), y), 4, 4);
    };
    mark(history.MaximumTime(), history.Maximum());
    mark(history.MinimumTime(), history.Minimum());
    dc.restore();
}
