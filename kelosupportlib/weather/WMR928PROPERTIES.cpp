/*
 * Runs the weather-station control. A receive thread hands datagrams through m_link to
 * StoreDatagram, which stores them in m_data. A changed wind direction goes to the user-interface
 * thread as a pending value and one posted message. There SetWMR928WindDirection aims the needle,
 * and a 1 ms timer steps it until it arrives. The regular timer polls the gateway when it has gone
 * silent and repaints the panel regions that changed. Key-ups and the runtime `info` keyword go
 * through ShowInfo, which toggles the information or curve pop-up.
 */
#include "weather/WMR928PROPERTIES.h"

#include "weather/CWMR928GraphWindow.h"
#include "weather/CWMR928InfoWindow.h"
#include "CommonRow.h"
#include "TextRequest.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace {

using Control = WMR928PROPERTIES;

// A left-button press with exactly these modifier bits does not take the focus.
constexpr WPARAM kForcedMove = MK_LBUTTON | MK_CONTROL;
constexpr uint32_t kBorder = 0x00800000u;

constexpr int kPopupWidth = 540;
constexpr int kPopupHeight = 260;

// Closes the pop-up of that class and title when one is open, else opens it in the middle of the
// screen, owned by the control's window, with the creation parameter given.
void Toggle(const char* className, const char* title, HWND owner, void* parameter)
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    CREATESTRUCT cs;
    cs.lpCreateParams = parameter;
    cs.hwndParent = owner;
    // The box is centred vertically, but placed 30 pixels left of centre: on a 1920-wide screen x
    // is 660, so its middle is 930. Without a primary screen the size is zero and the pop-up opens
    // at (-300, -130).
    cs.x = screen.width() / 2 - 300;
    cs.y = screen.height() / 2 - 130;
    cs.cx = kPopupWidth;
    cs.cy = kPopupHeight;
    cs.style = WS_POPUP | kBorder;
    cs.name = title;
    cs.className = className;
    CPopupWindow::Toggle(cs);
}

BOOL InfoRow(REQUESTITEM* request, Control* control)
{
    int page = 0;
    // Needs the keyword's text to start with an integer: "3" and "3x" both give page 3, while "x"
    // returns 0 without calling ShowInfo.
    if (!IsTextSet(request) || sscanf(TextOf(request), "%d", &page) != 1)
        return 0;
    return control->ShowInfo(page) ? 1 : 0;
}

constexpr CONTROLKEYWORD kKeywords[] = {
    CommonRow::Nothing,
    CommonRow::BackgroundColor,
    CommonRow::Bitmap,
    CommonRow::Caption,
    CommonRow::Font,
    {"info", &KeywordRow<Control, &InfoRow>, KW_RUNTIME},
    CommonRow::Interval,
    CommonRow::Layer,
    CommonRow::Level,
    CommonRow::TextColor,
    CommonRow::End,
};

}  // namespace

const MulticastKind WMR928PROPERTIES::CHANNEL{
    1502,
    CWMR928Data::DATAGRAM_SIZE,
    5000,
    "WMR928 error in bind %ld\n",
    "error in setsockopt (IP_ADD_MEMBERSHIP) %ld\n",
    "WMR928 error in recvfrom %d\n",
    "wmr928 recvfrom %d bytes received (%s)\n",
    nullptr,
};

const CUserControl::Keywords WMR928PROPERTIES::KEYWORDS{kKeywords, Lookup::Linear, "WMR928 Keyword not found: %s\n"};

// The link's callback captures this. m_link is the last member declared, so m_data and
// m_newDirection are constructed before it and destroyed after it.
WMR928PROPERTIES::WMR928PROPERTIES()
    : CUserControl(KEYWORDS), m_link(CHANNEL, [this](const uint8_t* datagram, size_t size) {
          StoreDatagram(datagram, size);
      })
{
    m_dwTimer = DEFAULT_INTERVAL;
}

WMR928PROPERTIES::~WMR928PROPERTIES()
{
    // The link is stopped first, as its callback reaches into this control.
    StopWMR928Receiver();
    a_KillTimer(m_hWnd, NEEDLE_TIMER);
}

void WMR928PROPERTIES::OnCreate(const CREATESTRUCT&)
{
    // The receiver starts before the pictures are loaded and the first full refresh is taken.
    StartWMR928Receiver();
    m_hWnd->setAttribute(Qt::WA_OpaquePaintEvent);
    for (size_t i = 0; i < m_weather.size(); ++i)
        m_weather[i] = CSharedBitmap(WEATHER_PICTURES[i]);
    Refresh(true);
    // A new control's needle turns from south to north.
    SetWMR928WindDirection(0);
}

// ---- the channel --------------------------------------------------------------------------------

void WMR928PROPERTIES::StartWMR928Receiver() { m_link.Start(); }

void WMR928PROPERTIES::StopWMR928Receiver() { m_link.Stop(); }

void WMR928PROPERTIES::SendWMR928Poll(bool force)
{
    // A zero-length datagram is the poll. Without `force` nothing is sent.
    const uint8_t nothing = 0;
    if (force)
        m_link.Send(&nothing, 0);
}

void WMR928PROPERTIES::StoreDatagram(const uint8_t* datagram, size_t size)
{
    const CWMR928Data::Stored stored = m_data.Store(datagram, size);
    // Only a changed direction on a control that has a window is handed on. The stored record
    // itself is picked up by the timer.
    if (!stored.directionChanged || !m_hWnd)
        return;
    // A message only when none is pending: it takes the newest direction when it is served, so a
    // flood of datagrams cannot fill the user-interface thread's queue.
    if (m_newDirection.Offer(stored.direction) && !PostMessage(m_hWnd, WM_WINDDIRECTION, 0, 0))
        m_newDirection.Cancel();
}

// A datagram stored into a display the module made, as its receive thread stores it, and the
// record and change bits it holds: for a test that loads the module.
MODULE_EXPORT void WeatherStoreOfModule(WMR928PROPERTIES* control, const uint8_t* datagram, size_t size)
{
    control->StoreDatagram(datagram, size);
}
MODULE_EXPORT void WeatherRecordOfModule(const WMR928PROPERTIES* control, WMR928DATA* record)
{
    *record = control->Data().Record();
}
MODULE_EXPORT uint32_t WeatherChangeMaskOfModule(const WMR928PROPERTIES* control)
{
    return control->Data().ChangeMask();
}

long WMR928PROPERTIES::OnTimer(UINT, long)
{
    // No work is done while this control holds the mouse grab.
    if (m_hWnd && QWidget::mouseGrabber() == m_hWnd)
        return 0;
    const CMulticastLink::Silence silence = m_link.CheckSilence();
    // Only a due silence check goes further, so refreshes happen only on those ticks. A silent
    // link is polled first.
    if (silence == CMulticastLink::Silence::NotDue)
        return 0;
    if (silence == CMulticastLink::Silence::Silent)
        SendWMR928Poll(true);
    if (m_data.ChangeMask() & CWMR928Data::STORED_BITS)
        Refresh(false);
    return 0;
}

// ---- the needle ---------------------------------------------------------------------------------

void WMR928PROPERTIES::SetWMR928WindDirection(uint32_t direction)
{
    m_data.SetDirection(direction);
    m_needle.Aim(direction);
    if (!m_hWnd)
        return;
    // Repaints only the wind region the panel reports for the current record.
    m_hWnd->update(m_panel.TakeWind(m_data.Record()));
    a_SetTimer(m_hWnd, NEEDLE_TIMER, NEEDLE_PERIOD, [this](HWND, uintptr_t) { AnimateWMR928Needle(); });
}

void WMR928PROPERTIES::AnimateWMR928Needle()
{
    // The step that arrives is still painted before its timer is killed.
    const bool arrived = m_needle.Step();
    if (m_hWnd)
        m_hWnd->update(m_panel.TakeWind(m_data.Record()));
    if (arrived)
        a_KillTimer(m_hWnd, NEEDLE_TIMER);
}

// ---- drawing ------------------------------------------------------------------------------------

CWMR928Panel::Pictures WMR928PROPERTIES::Pictures() const
{
    CWMR928Panel::Pictures pictures{};
    for (size_t i = 0; i < m_weather.size(); ++i)
        pictures[i] = m_weather[i].Picture();
    return pictures;
}

void WMR928PROPERTIES::Refresh(bool full)
{
    // A full take returns the whole panel's region. Otherwise only the parts that changed come
    // back, and an empty region repaints nothing.
    const QRegion changed = m_panel.Take(m_data, full);
    if (m_hWnd && !changed.isEmpty())
        m_hWnd->update(changed);
}

void WMR928PROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    m_panel.Draw(dc, client, m_needle, Pictures());
}

// ---- input --------------------------------------------------------------------------------------

LRESULT WMR928PROPERTIES::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_WINDDIRECTION:
        // Take empties the pending value, so the next direction from the receive thread posts a
        // new message.
        if (const std::optional<uint32_t> direction = m_newDirection.Take())
            SetWMR928WindDirection(*direction);
        return 0;
    case WM_KEYUP: {
        char line[16];
        // Turns a key into a keyword line: key '2' gives "info=2", which reaches ShowInfo(2).
        // Other keys give text InfoRow rejects or a page ShowInfo refuses.
        snprintf(line, sizeof line, "info=%c", char(wParam));
        a_LoadLine(this, line);
        return 0;
    }
    default:
        return CUserControl::WindowMessage(message, wParam, lParam);
    }
}

bool WMR928PROPERTIES::MouseMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_LBUTTONDOWN && !m_nEditMark && wParam != kForcedMove && m_hWnd)
        m_hWnd->setFocus(Qt::MouseFocusReason);
    // Releasing the button does nothing: there is no click command.
    return message == WM_LBUTTONUP;
}

bool WMR928PROPERTIES::ShowInfo(int page)
{
    // The page is stored even when it is refused, as with "info=7".
    m_infoPage = page;
    if (page == 1 || page == 2)
        Toggle(CWMR928InfoWindow::CLASS_NAME, CWMR928InfoWindow::TITLE, m_hWnd, static_cast<HOSTINFO*>(this));
    else if (page == 3)
        Toggle(CWMR928GraphWindow::CLASS_NAME, CWMR928GraphWindow::TITLE, m_hWnd, nullptr);
    else
        return false;
    // The whole control is repainted after any accepted page.
    if (m_hWnd)
        m_hWnd->update();
    return true;
}
