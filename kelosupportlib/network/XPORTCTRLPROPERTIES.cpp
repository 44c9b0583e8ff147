/*
 * Implements the pin-controller control. Keyword rows set the caption, the host and the pin
 * pattern. A host set starts, redirects or stops the worker. A pattern set is masked, stored in
 * m_pinStates and handed to the worker with a set request. OnTimer runs two clocks on the same
 * tick count: one takes the worker's changes and copies reported pin states into m_pinStates, the
 * other raises a get request every kPollMs. PaintFace draws from m_pinStates and the worker's
 * connection state.
 */
#include "network/XPORTCTRLPROPERTIES.h"

#include "CommonRow.h"
#include "TextRequest.h"

#include <QPainter>

#include <cstdio>
#include <utility>

namespace {

constexpr uint32_t kInterval = 1000;
constexpr LRESULT kControlKind = 5;
const QColor kLitPin(0, 176, 0);

// The indicators of pins 1 to 3, left to right.
constexpr QRect kPinRects[] = {QRect(4, 5, 10, 10), QRect(18, 5, 10, 10), QRect(32, 5, 10, 10)};
// A corner radius of half the 10-pixel side makes each indicator round.
constexpr qreal kPinCorner = 5;

// The number of a value request of data type 5, 9 or 11; false when it holds none.
bool NumberOf(const REQUESTITEM* request, int& number)
{
    if (!request->pValue)
        return false;
    switch (request->dwType) {
    case TYPE_INT:
        number = *static_cast<const int*>(request->pValue);
        return true;
    case TYPE_FLOAT:
        number = int(*static_cast<const float*>(request->pValue) + 0.5f);
        return true;
    case TYPE_TEXT:
        return sscanf(static_cast<const char*>(request->pValue), "%d", &number) == 1;
    default:
        return false;
    }
}

// Answers a get of data type 5, 9 or 11 with `number`: 1 when that changed the caller's value.
BOOL PutNumber(REQUESTITEM* request, int number)
{
    if (!request->pValue)
        return 0;
    switch (request->dwType) {
    case TYPE_INT: {
        auto* value = static_cast<int*>(request->pValue);
        return std::exchange(*value, number) != number;
    }
    case TYPE_FLOAT: {
        auto* value = static_cast<float*>(request->pValue);
        const bool same = int(*value + 0.5f) == number;
        *value = float(number);
        return !same;
    }
    case TYPE_TEXT: {
        const std::string text = std::to_string(number);
        const bool same = text == static_cast<const char*>(request->pValue);
        PutText(request, text);
        return !same;
    }
    default:
        return 0;
    }
}

}  // namespace

// Whether the worker of a control the module made still runs: for a test that loads the module.
MODULE_EXPORT bool XPortWorkerRunningOfModule(XPORTCTRLPROPERTIES* control) { return control->Worker().Running(); }

const CONTROLKEYWORD XPORTCTRLPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    {"caption", &KeywordRow<XPORTCTRLPROPERTIES, &XPORTCTRLPROPERTIES::CaptionRow>, KW_SAVED},
    CommonRow::Font,
    CommonRow::Interval,
    {"ip", &KeywordRow<XPORTCTRLPROPERTIES, &XPORTCTRLPROPERTIES::IpRow>, KW_SAVED},
    CommonRow::Layer,
    CommonRow::Level,
    {"properties", &KeywordRow<XPORTCTRLPROPERTIES, &XPORTCTRLPROPERTIES::PropertiesRow>, KW_SAVED},
    CommonRow::End,
};

const CUserControl::Keywords XPORTCTRLPROPERTIES::KEYWORDS{s_keywords, Lookup::Linear,
                                                           "XPort Keyword not found: %s\n"};

// Changes are taken from the worker at most about once per second.
XPORTCTRLPROPERTIES::XPORTCTRLPROPERTIES() : CUserControl(KEYWORDS) { m_dwTimer = kInterval; }

// The worker goes before the object leaves the tree.
XPORTCTRLPROPERTIES::~XPORTCTRLPROPERTIES() { m_worker.Stop(); }

// ---- keywords -------------------------------------------------------------------------------

BOOL XPORTCTRLPROPERTIES::CaptionRow(REQUESTITEM* request, XPORTCTRLPROPERTIES* control)
{
    const BOOL handled = TextRow(request, control->m_caption);
    // Only a set that leaves a non-empty caption triggers a repaint.
    if (handled && IsTextSet(request) && !control->m_caption.empty())
        control->Invalidate();
    return handled;
}

BOOL XPORTCTRLPROPERTIES::IpRow(REQUESTITEM* request, XPORTCTRLPROPERTIES* control)
{
    if (IsTextGet(request))
        return PutText(request, control->m_host);
    if (!IsTextSet(request))
        return 0;
    control->SetHost(LineSafe(TextOf(request)));
    return 1;
}

BOOL XPORTCTRLPROPERTIES::PropertiesRow(REQUESTITEM* request, XPORTCTRLPROPERTIES* control)
{
    // Works on the operation rather than on text, so numeric requests are served too. A set that
    // holds no readable number returns 0 and changes nothing.
    if (request->dwOperation == REQ_GET)
        return PutNumber(request, control->m_pinStates);
    int states = 0;
    if (request->dwOperation != REQ_SET || !NumberOf(request, states))
        return 0;
    control->SetPins(states);
    return 1;
}

// A new host reconnects a running worker; the first one starts it, an empty one ends it.
void XPORTCTRLPROPERTIES::SetHost(const std::string& host)
{
    m_host = host;
    if (m_host.empty()) {
        if (m_worker.Running())
            m_worker.Raise(CXPortWorker::RequestStop);
    } else if (!m_worker.Running()) {
        m_worker.Start(m_host);
    } else {
        m_worker.SetHost(m_host);
        m_worker.Raise(CXPortWorker::RequestReconnect);
    }
}

void XPORTCTRLPROPERTIES::SetPins(int states)
{
    // Bits outside the worker's pin mask are dropped, so the stored pattern and the sent pattern
    // agree.
    m_pinStates = states & int(CXPortWorker::kPinMask);
    // The pattern is handed to the worker before the set request is raised.
    m_worker.PrepareSet(uint32_t(m_pinStates));
    m_worker.Raise(CXPortWorker::RequestSet);
}

// ---- timer, messages, face ------------------------------------------------------------------

long XPORTCTRLPROPERTIES::OnTimer(UINT, long)
{
    const uint32_t now = a_GetTickCount();
    // Unsigned differences stay right across a wrap of the tick count.
    if (now - m_lastTick > m_dwTimer) {
        m_lastTick = now;
        const uint8_t changes = m_worker.TakeChanges();
        if (changes & CXPortWorker::ChangeLink)
            Invalidate();
        if (changes & CXPortWorker::ChangePins) {
            // Only the low byte of the reply's states is kept; 0x05 lights pins 1 and 3.
            m_pinStates = int(m_worker.LastReply().states & 0xff);
            Invalidate();
        }
    }
    // The poll runs on its own clock, separate from m_dwTimer. With 1000 and 2000 ticks, changes
    // are taken about twice per poll.
    if (now - m_lastPoll > kPollMs) {
        m_lastPoll = now;
        m_worker.Raise(CXPortWorker::RequestGet);
    }
    return 0;
}

LRESULT XPORTCTRLPROPERTIES::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP_CONTROLKIND)
        return kControlKind;
    // Every other message goes to the base.
    return CUserControl::WindowMessage(message, wParam, lParam);
}

// A white frame; while connected, one indicator per pin, filled when the pin is set.
void XPORTCTRLPROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    dc.save();
    dc.setPen(Qt::black);
    dc.setBrush(Qt::white);
    dc.drawRect(QRect(0, 0, client.width() - 1, client.height() - 1));
    // While disconnected, only the frame is drawn.
    if (m_worker.Connected()) {
        dc.setRenderHint(QPainter::Antialiasing);
        for (int pin = 0; pin < int(std::size(kPinRects)); ++pin) {
            // Bit pin of m_pinStates fills indicator pin; with 6, the second and third are filled.
            dc.setBrush(m_pinStates & (1 << pin) ? QBrush(kLitPin) : QBrush(Qt::NoBrush));
            // Shrinking by half a pixel puts the antialiased 1-pixel pen on pixel centres.
            dc.drawRoundedRect(QRectF(kPinRects[pin]).adjusted(0.5, 0.5, -0.5, -0.5), kPinCorner, kPinCorner);
        }
    }
    // restore also drops the antialiasing hint.
    dc.restore();
}
