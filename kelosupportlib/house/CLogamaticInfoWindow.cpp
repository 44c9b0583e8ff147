/*
 * Works out and paints the heating controller's consumption pop-up. LogamaticInfoLines reads the
 * burner run-time counter once. For each of the day, week, month and year readings in the data
 * image, it turns the minutes since that reading into litres through LogamaticConsumptionSince.
 * PaintClient draws the five label and value pairs. ToggleLogamaticInfo fills the create
 * parameters that place the pop-up near the screen's middle and hands them to
 * CPopupWindow::Toggle.
 */
#include "house/CLogamaticInfoWindow.h"

#include "house/LOGAMATICPROPERTIES.h"
#include "WeekNumber.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace {

std::string Litres(float litres)
{
    char text[64];
    snprintf(text, sizeof text, "%.1f l", double(litres));
    return text;
}

}  // namespace

float LogamaticConsumptionSince(int32_t counter, int32_t reading)
{
    if (counter == 0)
        return 0.0f;
    // The difference is taken in unsigned arithmetic, so it wraps instead of overflowing, and is
    // then read back as signed. Minutes become hours and hours litres at 2 a hour: counter 1000
    // and reading 880 give 120 minutes, 2 hours, 4.0 litres.
    return float(int32_t(uint32_t(counter) - uint32_t(reading))) / 60.0f * 2.0f;
}

std::array<LogamaticInfoLine, 5> LogamaticInfoLines(const CLogamaticData& data, const std::tm& date)
{
    const int32_t counter = data.Int32(CLogamaticData::Brennerlaufzeit);
    auto since = [&](int point) { return Litres(LogamaticConsumptionSince(counter, data.Int32(point))); };
    char week[64];
    snprintf(week, sizeof week, "Verbrauch in dieser Woche (KW %d):", WeekNumber(date));
    return {{
        {"Verbrauch heute:", since(CLogamaticData::BrennerlaufzeitTag)},
        {week, since(CLogamaticData::BrennerlaufzeitWoche)},
        {"Verbrauch in diesem Monat:", since(CLogamaticData::BrennerlaufzeitMonat)},
        {"Verbrauch in diesem Jahr:", since(CLogamaticData::BrennerlaufzeitJahr)},
        {"Gesamtverbrauch:", Litres(float(counter) / 60.0f * 2.0f)},
    }};
}

void CLogamaticInfoWindow::PaintClient(QPainter& dc, const QSize&)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    dc.setFont(font);
    dc.setPen(Qt::black);
    int y = 20;
    for (const LogamaticInfoLine& line : LogamaticInfoLines(Shown().Data(), a_GetLocalTime())) {
        // The label's box as designed, wider where the font in use needs it.
        const QString label = a_AnsiToQString(line.label);
        // The second row (y 40) is the week line with its number, whose designed box is 210 wide;
        // the others are 180.
        const int width = std::max(y == 40 ? 210 : 180, dc.fontMetrics().horizontalAdvance(label));
        dc.drawText(QRect(20, y, width, 20), Qt::AlignLeft | Qt::AlignTop, label);
        const QRect value(240, y, 250, 20);
        dc.fillRect(value, Qt::white);
        dc.drawText(value, Qt::AlignLeft | Qt::AlignTop, a_AnsiToQString(line.value));
        y += 20;
    }
}

void ToggleLogamaticInfo(LOGAMATICPROPERTIES& control)
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    CREATESTRUCT cs;
    cs.lpCreateParams = static_cast<HOSTINFO*>(&control);
    cs.hwndParent = control.m_hWnd;
    cs.x = screen.width() / 2 - CLogamaticInfoWindow::WIDTH / 2;
    cs.y = screen.height() / 2 - 90;
    cs.cx = CLogamaticInfoWindow::WIDTH;
    cs.cy = CLogamaticInfoWindow::HEIGHT;
    cs.name = CLogamaticInfoWindow::TITLE;
    cs.className = CLogamaticInfoWindow::CLASS_NAME;
    CPopupWindow::Toggle(cs);
}
