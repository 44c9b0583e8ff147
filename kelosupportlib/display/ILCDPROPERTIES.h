#pragma once
// The touch-display EQ editor: it mirrors two EQ sections of connected devices on a small graphic
// touch display at a serial port. "function" names the device parameter of the first section,
// "function1" that of the second. Every "interval" it polls both sections from their targets (or
// sends the one changed on the display); its reader thread, the only one that talks to the port,
// draws the curve and the values and turns touches into new frequencies and gains. On the page
// it shows its background and bitmap only.

#include "CDeviceWorker.h"
#include "display/CSerialPort.h"
#include "CUserControl.h"
#include "display/FILTERRESPONSE.h"

#include <mutex>
#include <string>

struct ILCDTOUCH;
class CILCDWriter;

// Requests whose value points to one EQSECTION.
constexpr uint32_t TYPE_EQSECTION = 30;

class ILCDPROPERTIES : public CUserControl {
public:
    // The keyword table, named by the class's row in the library's class list.
    static const Keywords KEYWORDS;
    // The response drawn on the display.
    static constexpr int POINTS = 300;
    static constexpr double SAMPLE_RATE = 48000.0;

    ILCDPROPERTIES();
    ILCDPROPERTIES(const ILCDPROPERTIES&) = delete;
    ILCDPROPERTIES& operator=(const ILCDPROPERTIES&) = delete;
    // Stops the reader and closes the port; the reader touches neither the window nor the page.
    ~ILCDPROPERTIES() override;

    // The exchange with the targets, at most once per interval.
    long OnTimer(UINT code, long param) override;

private:
    static const CONTROLKEYWORD s_keywords[];

    static BOOL ConnectionRow(REQUESTITEM* request, ILCDPROPERTIES* control);
    static BOOL FunctionRow(REQUESTITEM* request, ILCDPROPERTIES* control);
    static BOOL Function1Row(REQUESTITEM* request, ILCDPROPERTIES* control);
    static BOOL PortRow(REQUESTITEM* request, ILCDPROPERTIES* control);

    // One section's parameter names on the connected objects and the requests built from them.
    struct Targets {
        CStringList names;
        CRequestList requests;
    };
    BOOL TargetsRow(REQUESTITEM* request, Targets& targets);

    void StartILCDReader();
    void StopILCDReader();
    void ILCDReadThread();
    // Applies a report under the lock; true when the display is to be drawn anew.
    bool ApplyTouch(const ILCDTOUCH& touch);
    // Takes the redraw request; true when one was set.
    bool TakeRedraw();
    void DrawSnapshot(CILCDWriter& display);
    // Polls both sections from their targets; replaces those answered.
    void PollSections();

    Targets m_targets[2];
    uint32_t m_lastTick = 0;
    std::string m_portName;
    CSerialPort m_port;

    // Shared with the reader thread.
    std::mutex m_lock;
    int m_redraw = 0;    // new section values arrived: the reader draws them
    int m_changed = 0;   // 1 or 2: that section was changed on the display and is to be sent
    int m_selected = 0;  // 1 or 2 as chosen on the display
    FILTERRESPONSE m_response;

    // Runs while the port is open; its stop ends the reader's pause and the port's waits. The
    // pause paces the reads in real time, as the port's read time-out does, whatever the
    // framework's tick count does. Last: it goes first, so the reader never outlives the above.
    CDeviceWorker m_reader;
};
