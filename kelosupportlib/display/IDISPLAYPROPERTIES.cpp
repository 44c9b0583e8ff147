/*
 * The constructor builds a 512-point response with two peak sections, and OnCreate sizes a flat
 * trace to the window width. Each timer tick past the interval fetches a sample buffer from the
 * producer and turns it into the trace, as a spectrum or as a time view. PaintFace draws the
 * response curve when the scope bitmap is loaded, and the trace otherwise. A left drag or a middle
 * click changes a section, recomputes the response and repaints.
 */
#include "display/IDISPLAYPROPERTIES.h"

#include "display/CScopeBitmap.h"
#include "CommonRow.h"
#include "TextRequest.h"
#include "WindowFunctions.h"

#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>

namespace {

constexpr uint32_t kInterval = 25;
constexpr LRESULT kControlKind = 5;
constexpr const char* kWaveFile = ".\\Temp\\wave.wav";
constexpr int kCurvePoints = 512;
constexpr double kCurveRate = 48000.0;
// A left drag puts the second section at x * 20000 / 600 Hz.
constexpr float kDragHz = 20000.0f;
// Example: x = 300 puts the frequency at 300 * 20000 / 600 = 10000 Hz.
constexpr float kDragWidth = 600.0f;
// Points far outside the picture are drawn at this distance: the visible part stays the same.
constexpr int kFarthest = 100000;

const EQSECTION kFirstSection{0, EQSECTION::PEQ, 212.0f, 12.0f, 17.0f, 1};
const EQSECTION kSecondSection{0, EQSECTION::PEQ, 1000.0f, -5.0f, 17.0f, 1};

template <class Points>
QPolygon Polyline(const Points& points)
{
    QPolygon line;
    line.reserve(int(points.size()));
    for (const auto& point : points)
        line.append(QPoint(point.x, std::clamp(point.y, -kFarthest, kFarthest)));
    return line;
}

}  // namespace

template <BOOL (*Handler)(REQUESTITEM*, IDISPLAYPROPERTIES*)>
constexpr auto Row = &KeywordRow<IDISPLAYPROPERTIES, Handler>;

// Sorted by byte value: the look-up halves the range.
const CONTROLKEYWORD IDISPLAYPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    CommonRow::Connection,
    {"fft", Row<&FftRow>, KW_SAVED},
    {"filename", Row<&FileNameRow>, KW_SAVED},
    CommonRow::Interval,
    CommonRow::Layer,
    CommonRow::End,
};

const CUserControl::Keywords IDISPLAYPROPERTIES::KEYWORDS{s_keywords, Lookup::Halving,
                                                          "Display Keyword not found: %s\n"};

IDISPLAYPROPERTIES::IDISPLAYPROPERTIES() : CUserControl(KEYWORDS)
{
    // Each AddSection recomputes, so the response is complete after the second call.
    m_response.Init(kCurvePoints, kCurveRate);
    m_response.AddSection(kFirstSection);
    m_response.AddSection(kSecondSection);
}

void IDISPLAYPROPERTIES::OnCreate(const CREATESTRUCT& cs)
{
    m_dwTimer = kInterval;
    // A negative width gives an empty trace; each point starts with x equal to its index and y
    // equal to cs.cy.
    m_trace.resize(size_t(std::max(cs.cx, 0)));
    for (size_t i = 0; i < m_trace.size(); ++i)
        m_trace[i] = {int32_t(i), cs.cy};
}

// ---- keywords -------------------------------------------------------------------------------

BOOL IDISPLAYPROPERTIES::FftRow(REQUESTITEM* request, IDISPLAYPROPERTIES* control)
{
    if (IsTextGet(request))
        return PutText(request, control->m_mode == SPECTRUM ? "fft" : "time");
    if (!IsTextSet(request))
        return 0;
    // Only the first character counts: any text starting with 'f' selects the spectrum and any
    // starting with 't' the time view; anything else is refused.
    switch (TextOf(request)[0]) {
    case 'f':
        control->m_mode = SPECTRUM;
        return 1;
    case 't':
        control->m_mode = TIME;
        return 1;
    default:
        return 0;
    }
}

// The name is fixed: a set is not taken.
BOOL IDISPLAYPROPERTIES::FileNameRow(REQUESTITEM* request, IDISPLAYPROPERTIES*)
{
    return IsTextGet(request) ? PutText(request, kWaveFile) : 0;
}

// ---- samples --------------------------------------------------------------------------------

long IDISPLAYPROPERTIES::OnTimer(UINT, long)
{
    // While this window holds the mouse grab, no samples are requested or drawn.
    if (m_hWnd && QWidget::mouseGrabber() == m_hWnd)
        return 0;
    const uint32_t now = a_GetTickCount();
    // The unsigned difference survives the tick count wrapping: a last request at 0xFFFFFFF0 and
    // now at 0x10 give 32, past the default 25.
    if (now - m_lastRequest <= m_dwTimer)
        return 0;
    m_lastRequest = now;
    // The count is taken before the request replaces the buffer, so ComputeDisplay starts at half
    // the previous buffer's count.
    m_rememberedCount = m_samples.count;
    long result = 0;
    a_SendRequest(this, Requests(), REQ_GET, TYPE_SAMPLES, &m_samples, &result);
    const int h = m_hWnd ? m_hWnd->height() : m_rcPosition.bottom - m_rcPosition.top;
    // The display changes only when the request was answered, it delivered samples, and the
    // analysis covered the trace.
    if (result && m_samples.samples && ComputeDisplay(h))
        Repaint(true);
    return 0;
}

bool IDISPLAYPROPERTIES::ComputeDisplay(int h)
{
    // Example: a previous buffer of 2048 samples starts the analysis at sample 1024.
    const uint32_t start = m_rememberedCount / 2;
    if (m_mode == SPECTRUM)
        return m_analyzer.Spectrum(m_samples.samples, m_samples.count, start, h, m_trace);
    return CScopeAnalyzer::Time(m_samples.samples, m_samples.count, start, h, m_trace);
}

// ---- window ---------------------------------------------------------------------------------

LRESULT IDISPLAYPROPERTIES::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_CONTROLKIND:
        return kControlKind;
    case WM_MBUTTONDOWN: {
        // The constructor's two sections make Section(0) here and Section(1) in OnMouseMove valid;
        // the bypass toggles between 0 and 1.
        EQSECTION& first = m_response.Section(0);
        first.bypass = first.bypass ? 0 : 1;
        m_response.Recompute();
        Repaint(false);
        return 0;
    }
    default:
        return CUserControl::WindowMessage(message, wParam, lParam);
    }
}

void IDISPLAYPROPERTIES::OnMouseMove(WPARAM keys, int x, int)
{
    if (!(keys & MK_LBUTTON))
        return;
    m_response.Section(1).frequency = float(x) * kDragHz / kDragWidth;
    m_response.Recompute();
    Repaint(true);
}

void IDISPLAYPROPERTIES::OnLeftButtonUp()
{
    if (!m_hWnd)
        return;
    if (QWidget::mouseGrabber() == m_hWnd)
        m_hWnd->releaseMouse();
    Repaint(true);
}

// repaint paints at once; update only schedules a paint, which Qt merges with others.
void IDISPLAYPROPERTIES::Repaint(bool now)
{
    if (!m_hWnd)
        return;
    if (now)
        m_hWnd->repaint();
    else
        m_hWnd->update();
}

void IDISPLAYPROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    if (CScopeBitmap::Loaded()) {
        // With the bitmap, the size comes from the control's position rectangle rather than from
        // the client area.
        const QSize size(m_rcPosition.right - m_rcPosition.left, m_rcPosition.bottom - m_rcPosition.top);
        PaintLine(dc, size, Polyline(m_response.Points()));
    } else {
        PaintLine(dc, client, Polyline(m_trace));
    }
}

// A white line on black, drawn straight into the window: the window's own paint is already
// buffered, and a picture of a control's whole size would take as much memory as its line asks.
void IDISPLAYPROPERTIES::PaintLine(QPainter& dc, const QSize& size, const QPolygon& line)
{
    if (size.isEmpty())
        return;
    dc.fillRect(QRect(QPoint(), size), Qt::black);
    dc.setPen(QPen(Qt::white, 1));
    dc.drawPolyline(line);
}
