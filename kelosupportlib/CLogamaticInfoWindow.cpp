/*
 * Builds and shows a small pop-up with fuel consumption figures for a Logamatic control, computed
 * from its burner run-time counter and the counter readings kept at the start of the day, week,
 * month and year. LogamaticInfoLines turns the control's data and the local date into five label
 * and value pairs, which paintEvent draws as rows. ToggleLogamaticInfo destroys an open pop-up or
 * creates one centred on the primary screen through a CREATESTRUCT that carries the control, and
 * fades it in. A left click fades the window out and then closes it, which also deletes it.
 */
#include "CLogamaticInfoWindow.h"

#include "LOGAMATICPROPERTIES.h"
#include "WindowFunctions.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace {

// Length in milliseconds of both the fade-in and the fade-out.
constexpr int kBlendMs = 400;

// One decimal place and the unit, so 4.0f becomes "4.0 l".
std::string Litres(float litres)
{
    char text[64];
    snprintf(text, sizeof text, "%.1f l", double(litres));
    return text;
}

// Fades the window's opacity; `then` runs when the fade has ended.
void Blend(QWidget* window, qreal from, qreal to, std::function<void()> then = {})
{
    // The animation is a child of the window, so it goes with the window if the window is
    // destroyed mid-fade.
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(kBlendMs);
    fade->setStartValue(from);
    fade->setEndValue(to);
    // The connection uses the window as its context, so `then` cannot run once the window is gone.
    if (then)
        QObject::connect(fade, &QPropertyAnimation::finished, window, std::move(then));
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

// Weeks start on Monday, and week 1 is the week that holds 1 January. b is the day's weekday
// counted from Monday as 0, and d is the weekday of 1 January, because day 0 and day 7k share a
// weekday. Example: 1 January on a Wednesday gives d = 2; 5 January (tm_yday 4, a Sunday) gives (2
// + 4) / 7 + 1 = 1, and 6 January (tm_yday 5, a Monday) gives (2 + 5) / 7 + 1 = 2.
int LogamaticWeekNumber(const std::tm& date)
{
    const int a = date.tm_yday % 7;
    const int b = (date.tm_wday + 6) % 7;
    int d = b - a;
    if (d < 0)
        d += 7;
    return (d + date.tm_yday) / 7 + 1;
}

// A counter of zero gives 0 whatever the reading is.
float LogamaticConsumptionSince(int32_t counter, int32_t reading)
{
    if (counter == 0)
        return 0.0f;
    // The difference is taken in unsigned arithmetic so that a counter that has wrapped past the
    // int32 range still gives the right small difference without signed overflow. Example: counter
    // 600 and reading 480 give 120 / 60 * 2 = 4.0.
    return float(int32_t(uint32_t(counter) - uint32_t(reading))) / 60.0f * 2.0f;
}

// The total on the last line comes from the counter alone; each other line is the counter minus
// the reading stored for its period.
std::array<LogamaticInfoLine, 5> LogamaticInfoLines(const CLogamaticData& data, const std::tm& date)
{
    const int32_t counter = data.Int32(CLogamaticData::Brennerlaufzeit);
    auto since = [&](int point) { return Litres(LogamaticConsumptionSince(counter, data.Int32(point))); };
    char week[64];
    snprintf(week, sizeof week, "Verbrauch in dieser Woche (KW %d):", LogamaticWeekNumber(date));
    return {{
        {"Verbrauch heute:", since(CLogamaticData::BrennerlaufzeitTag)},
        {week, since(CLogamaticData::BrennerlaufzeitWoche)},
        {"Verbrauch in diesem Monat:", since(CLogamaticData::BrennerlaufzeitMonat)},
        {"Verbrauch in diesem Jahr:", since(CLogamaticData::BrennerlaufzeitJahr)},
        {"Gesamtverbrauch:", Litres(float(counter) / 60.0f * 2.0f)},
    }};
}

HWND CLogamaticInfoWindow::Create(const CREATESTRUCT& cs)
{
    // The create parameters carry the control as its HOSTINFO base; without them no window is
    // made.
    auto* control = static_cast<LOGAMATICPROPERTIES*>(static_cast<HOSTINFO*>(cs.lpCreateParams));
    if (!control)
        return nullptr;
    auto* window = new CLogamaticInfoWindow(cs.hwndParent, *control);
    window->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    return window;
}

CLogamaticInfoWindow::CLogamaticInfoWindow(QWidget* owner, const LOGAMATICPROPERTIES& control)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_control(control)
{
    setWindowTitle(TITLE);
    // close() in mouseReleaseEvent therefore also deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    setCursor(Qt::ArrowCursor);
}

void CLogamaticInfoWindow::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    dc.setFont(font);
    dc.setPen(Qt::black);
    // Rows are 20 pixels apart and start 20 pixels from the top, so y == 40 is the second row, the
    // week line, whose designed label box is 210 wide instead of 180.
    int y = 20;
    for (const LogamaticInfoLine& line : LogamaticInfoLines(m_control.Data(), a_GetLocalTime())) {
        // The label's box as designed, wider where the font in use needs it.
        const QString label = a_AnsiToQString(line.label);
        const int width = std::max(y == 40 ? 210 : 180, dc.fontMetrics().horizontalAdvance(label));
        dc.drawText(QRect(20, y, width, 20), Qt::AlignLeft | Qt::AlignTop, label);
        const QRect value(240, y, 250, 20);
        // The value box is painted white before its text is drawn, so the value has a clean
        // background.
        dc.fillRect(value, Qt::white);
        dc.drawText(value, Qt::AlignLeft | Qt::AlignTop, a_AnsiToQString(line.value));
        y += 20;
    }
    dc.setPen(Qt::gray);
    // The frame is shrunk by one pixel so that its right and bottom edges fall inside the widget.
    dc.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CLogamaticInfoWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The window fades from full to none and only then closes.
    Blend(this, 1.0, 0.0, [this] { close(); });
}

void ToggleLogamaticInfo(LOGAMATICPROPERTIES& control)
{
    // An open pop-up is destroyed at once, with no fade.
    if (HWND open = a_FindTopLevelWindow(CLogamaticInfoWindow::CLASS_NAME, CLogamaticInfoWindow::TITLE)) {
        DestroyWindow(open);
        return;
    }
    // Without a primary screen the rectangle is empty, which puts the window at (-WIDTH / 2, -90).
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
    HWND window = a_CreateWindow(cs);
    if (!window)
        return;
    // Opacity is zero before show so the window does not appear at full strength before the
    // fade-in starts.
    window->setWindowOpacity(0.0);
    window->show();
    Blend(window, 0.0, 1.0);
    window->update();
}
