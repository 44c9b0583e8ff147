/*
 * Keeps two EQ sections in m_response, which two threads share under m_lock. On the user-interface
 * thread, the timer either sends the section last changed on the display or polls both sections
 * from their targets and flags a redraw. On the reader thread, touch reports read from the port
 * select a section and drag its frequency and gain, and the display is drawn from a copy of the
 * response. A port setting stops any running reader and, if the new port opens, starts a fresh
 * one. The destructor stops the reader before releasing the target lists.
 */
#include "display/ILCDPROPERTIES.h"

#include "display/CILCDReportBuffer.h"
#include "display/CILCDWriter.h"
#include "CommonRow.h"
#include "display/DrawILCDCurve.h"
#include "TextRequest.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr size_t kReadSize = 20;
constexpr uint32_t kReaderPauseMs = 100;

constexpr EQSECTION kFlat100{0, EQSECTION::PEQ, 100.0f, 0.0f, 0.4f, 0};
constexpr EQSECTION kFlat1000{0, EQSECTION::PEQ, 1000.0f, 0.0f, 0.4f, 0};

// A drag across the display: x from 8 to 308 spans 20 Hz to 20 kHz logarithmically, y from 0
// to 120 spans +12 dB to -12 dB.
float DragFrequency(int x) { return float(20.0 * std::exp((x - 8) * std::log(1000.0) / 300.0)); }
// y = 0 gives +12 dB, 60 gives 0 dB and 120 gives -12 dB.
float DragGain(int y) { return float((60 - y) / 5.0); }

}  // namespace

// The test suite's hold on the read time-out of the module's ports; answers the previous one.
MODULE_EXPORT long SerialReadTimeoutOfModule(long milliseconds)
{
    return long(CSerialPort::SetReadTimeout(std::chrono::milliseconds(milliseconds)).count());
}

const CONTROLKEYWORD ILCDPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    CommonRow::BackgroundColor,
    CommonRow::Bitmap,
    CommonRow::Caption,
    CommonRow::Click,
    {"connection", &KeywordRow<ILCDPROPERTIES, &ILCDPROPERTIES::ConnectionRow>, KW_COMMAND},
    CommonRow::Font,
    {"function", &KeywordRow<ILCDPROPERTIES, &ILCDPROPERTIES::FunctionRow>, KW_SAVED},
    {"function1", &KeywordRow<ILCDPROPERTIES, &ILCDPROPERTIES::Function1Row>, KW_SAVED},
    CommonRow::Interval,
    CommonRow::Layer,
    CommonRow::Level,
    {"port", &KeywordRow<ILCDPROPERTIES, &ILCDPROPERTIES::PortRow>, KW_SAVED},
    CommonRow::TextColor,
    CommonRow::End,
};

const CUserControl::Keywords ILCDPROPERTIES::KEYWORDS{s_keywords, Lookup::Linear, "iLCD Keyword not found: %s\n"};

ILCDPROPERTIES::ILCDPROPERTIES() : CUserControl(KEYWORDS)
{
    // Both sections start flat, with zero gain at 100 Hz and at 1000 Hz.
    m_response.Init(POINTS, SAMPLE_RATE);
    m_response.AddSection(kFlat100);
    m_response.AddSection(kFlat1000);
}

ILCDPROPERTIES::~ILCDPROPERTIES()
{
    StopILCDReader();
    for (Targets& targets : m_targets) {
        a_EmptyStringList(targets.names);
        a_EmptyRequestList(targets.requests);
    }
}

// ---- keywords -------------------------------------------------------------------------------

BOOL ILCDPROPERTIES::ConnectionRow(REQUESTITEM* request, ILCDPROPERTIES* control)
{
    if (!IsTextSet(request))
        return 0;
    const std::string value = LineSafe(TextOf(request));
    // A new connection is applied to the lists of both sections, which share m_connections.
    for (Targets& targets : control->m_targets)
        a_ConnectionChanged(value.c_str(), control, targets.names, control->m_connections, targets.requests);
    return 1;
}

BOOL ILCDPROPERTIES::TargetsRow(REQUESTITEM* request, Targets& targets)
{
    if (IsTextGet(request))
        return PutText(request, a_BuildString(targets.names));
    if (!IsTextSet(request))
        return 0;
    a_FunctionChanged(LineSafe(TextOf(request)).c_str(), this, targets.names, m_connections, targets.requests);
    return 1;
}

BOOL ILCDPROPERTIES::FunctionRow(REQUESTITEM* request, ILCDPROPERTIES* control)
{
    return control->TargetsRow(request, control->m_targets[0]);
}

BOOL ILCDPROPERTIES::Function1Row(REQUESTITEM* request, ILCDPROPERTIES* control)
{
    return control->TargetsRow(request, control->m_targets[1]);
}

// An empty name closes the port. A name that is no plain path is refused and changes nothing; a
// port that does not open leaves the control without port and reader, the set handled.
BOOL ILCDPROPERTIES::PortRow(REQUESTITEM* request, ILCDPROPERTIES* control)
{
    // A get without a port name is not answered.
    if (IsTextGet(request))
        return control->m_portName.empty() ? 0 : PutText(request, control->m_portName);
    if (!IsTextSet(request))
        return 0;
    const std::string name = TextOf(request);
    if (!name.empty() && !CSerialPort::DevicePath(name))
        return 0;
    // The old reader is stopped and its port closed before the name changes, so no reader runs on
    // a port that is being replaced.
    control->StopILCDReader();
    control->m_portName = name;
    if (!name.empty() && control->m_port.Open(name))
        control->StartILCDReader();
    return 1;
}

// ---- exchange with the targets ------------------------------------------------------------------

long ILCDPROPERTIES::OnTimer(UINT, long)
{
    const uint32_t now = a_GetTickCount();
    // Unsigned subtraction keeps this test correct across a wrap of the tick count.
    if (now - m_lastTick <= m_dwTimer)
        return 0;
    m_lastTick = now;
    int changed = 0;
    EQSECTION section{};
    {
        std::lock_guard lock(m_lock);
        // Takes and clears the pending change in one step; for example, m_changed 2 sends a copy
        // of Section(1) to the second target, outside the lock.
        std::swap(changed, m_changed);
        if (changed)
            section = m_response.Section(changed - 1);
    }
    if (changed)
        a_SendRequest(this, m_targets[changed - 1].requests, REQ_SET, TYPE_EQSECTION, &section, nullptr);
    else
        PollSections();
    return 0;
}

void ILCDPROPERTIES::PollSections()
{
    // The copies are the request buffers: a get that answers 1 fills them, and the lock is not
    // held while the targets answer.
    EQSECTION copies[2];
    {
        std::lock_guard lock(m_lock);
        copies[0] = m_response.Section(0);
        copies[1] = m_response.Section(1);
    }
    bool answered[2];
    for (int i = 0; i < 2; ++i)
        answered[i] = a_SendRequest(this, m_targets[i].requests, REQ_GET, TYPE_EQSECTION, &copies[i], nullptr) == 1;
    std::lock_guard lock(m_lock);
    for (int i = 0; i < 2; ++i) {
        // A section dragged on the display meanwhile keeps its new values; they go out next.
        if (!answered[i] || m_changed == i + 1)
            continue;
        m_response.Section(i) = copies[i];
        // The reader draws this the next time a read returns no bytes.
        m_redraw = 1;
    }
}

// ---- the reader ---------------------------------------------------------------------------------

void ILCDPROPERTIES::StartILCDReader()
{
    m_port.SetCancel(m_reader.StopFd());
    m_reader.Start([this] { ILCDReadThread(); });
}

void ILCDPROPERTIES::StopILCDReader()
{
    m_reader.Stop();
    m_port.Close();
}

void ILCDPROPERTIES::ILCDReadThread()
{
    CILCDWriter display(m_port, m_reader);
    CILCDReportBuffer reports;
    for (;;) {
        uint8_t bytes[kReadSize];
        const size_t count = m_port.Read(bytes, sizeof bytes);
        // Checked straight after the read, so bytes read as a stop arrived are not applied.
        if (m_reader.EndedByStop())
            break;
        bool draw = false;
        if (count > 0) {
            // The drop count is taken before the append, so the trace shows only the bytes dropped
            // in this round.
            const size_t dropped = reports.Dropped();
            reports.Append(bytes, count);
            while (const std::optional<ILCDTOUCH> touch = reports.Next()) {
                TRACE("K %d %d,%d %d\n", touch->kind, touch->x, touch->y, touch->last);
                draw |= ApplyTouch(*touch);
            }
            if (reports.Dropped() != dropped)
                TRACE("iLCD: %zu stray bytes dropped\n", reports.Dropped() - dropped);
        } else {
            // Poll results are drawn only in a round that read no bytes; a round with bytes draws
            // only if a touch asked for it.
            draw = TakeRedraw();
        }
        if (draw)
            DrawSnapshot(display);
        // Each round ends with a pause of 100 ms unless the reader is stopped.
        if (m_reader.Pause(kReaderPauseMs) == CDeviceWorker::Result::Stopped)
            break;
    }
}

bool ILCDPROPERTIES::ApplyTouch(const ILCDTOUCH& touch)
{
    std::lock_guard lock(m_lock);
    switch (touch.kind) {
    case ILCDTOUCH::SelectFirst:
        m_selected = 1;
        return false;
    case ILCDTOUCH::SelectSecond:
        m_selected = 2;
        return false;
    case ILCDTOUCH::Drag:
        // A drag before either section was selected changes nothing.
        if (m_selected == 0)
            return false;
        m_response.Section(m_selected - 1).frequency = DragFrequency(touch.x);
        m_response.Section(m_selected - 1).gain = DragGain(touch.y);
        // Marks the section for the timer to send and keeps PollSections from overwriting it.
        m_changed = m_selected;
        return true;
    default:
        return false;
    }
}

bool ILCDPROPERTIES::TakeRedraw()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_redraw, 0) != 0;
}

// Draws the current sections without holding the lock while the display answers.
void ILCDPROPERTIES::DrawSnapshot(CILCDWriter& display)
{
    FILTERRESPONSE snapshot;
    {
        std::lock_guard lock(m_lock);
        // Cleared here because this drawing also shows any poll result already stored.
        m_redraw = 0;
        // Neither a touch nor a poll recomputes, so the curve is brought up to date here, under
        // the lock.
        m_response.Recompute();
        snapshot = m_response;
    }
    DrawILCDCurve(display, snapshot);
}
