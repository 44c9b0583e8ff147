/*
 * Implements the Wake-on-LAN button control. A keyword table maps saved and requested properties
 * to row handlers. Mouse messages drive a press-and-release cycle. The timer repaints when the
 * worker reports a change, and painting draws the bitmap face or a plain frame, then the
 * reachability mark and the caption. The mouse handlers share m_captured and m_pressed: a left
 * press captures and presses, moves while captured track the pointer, and the release ends the
 * capture before the question and the wake. The worker is started in OnCreate and stopped by the
 * destructor.
 */
#include "network/WOLBUTTONPROPERTIES.h"

#include "CMessageBox.h"
#include "ColorConversion.h"
#include "network/CWolButtonDlg.h"
#include "CommonRow.h"
#include "KeloBitmap.h"
#include "MessageParams.h"
#include "MouseMessages.h"
#include "TextRequest.h"
#include "WindowFunctions.h"

#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

constexpr uint32_t kInterval = 1000;
constexpr uint16_t kControlType = 3;
constexpr LRESULT kControlKind = 5;
constexpr UINT kSecondButtonDefault = 0x100;

}  // namespace

// Whether the probe of a button the module made runs: for a test that loads the module.
MODULE_EXPORT bool WolButtonProbeRunningOfModule(WOLBUTTONPROPERTIES* button) { return button->Worker().IsRunning(); }

// Shorthand for the generic keyword row bound to this class and one of its handlers.
template <BOOL (*Handler)(REQUESTITEM*, WOLBUTTONPROPERTIES*)>
constexpr auto Row = &KeywordRow<WOLBUTTONPROPERTIES, Handler>;

// Looked up linearly; the order is also that of the saved lines and the property list.
const CONTROLKEYWORD WOLBUTTONPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    CommonRow::Bitmap,
    CommonRow::Caption,
    {"confirm", Row<&ConfirmRow>, KW_SAVED},
    CommonRow::Connection,
    CommonRow::Click,
    CommonRow::Font,
    CommonRow::Interval,
    {"ip", Row<&WorkerTextRow<&CWolButtonWorker::Host, &CWolButtonWorker::SetHost>>, KW_SAVED},
    {"function", Row<&FunctionRow>, KW_SAVED},
    CommonRow::Layer,
    CommonRow::Level,
    {"mac", Row<&WorkerTextRow<&CWolButtonWorker::Mac, &CWolButtonWorker::SetMac>>, KW_SAVED},
    {"properties", Row<&PropertiesRow>, KW_SAVED},
    {"textcolor", Row<&TextColorRow>, KW_SAVED},
    {"textcolorwhenpressed", Row<&CaptionColorRow<&WOLBUTTONPROPERTIES::m_pressedColor>>, KW_SAVED},
    {"textcolorwhenunpressed", Row<&CaptionColorRow<&WOLBUTTONPROPERTIES::m_releasedColor>>, KW_SAVED},
    CommonRow::End,
};

// Keywords are matched one by one against the table; an unknown one is reported with this format.
const CUserControl::Keywords WOLBUTTONPROPERTIES::KEYWORDS{s_keywords, Lookup::Linear,
                                                           "WolButton Keyword not found: %s\n"};

// The button draws its caption itself, in a font of its own once one is set.
WOLBUTTONPROPERTIES::WOLBUTTONPROPERTIES() : CUserControl(KEYWORDS, CaptionKind::Drawn) { m_wType = kControlType; }

WOLBUTTONPROPERTIES::~WOLBUTTONPROPERTIES() { m_worker.Stop(); }

void WOLBUTTONPROPERTIES::OnCreate(const CREATESTRUCT&)
{
    // The button keeps the size it was made with until a bitmap gives it one and acts once a
    // second.
    m_dwTimer = kInterval;
    m_worker.Start();
}

// ---- keywords -------------------------------------------------------------------------------

BOOL WOLBUTTONPROPERTIES::ConfirmRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control)
{
    return TextRow(request, control->m_confirm);
}

template <std::string (CWolButtonWorker::*Get)() const, void (CWolButtonWorker::*Set)(const std::string&)>
BOOL WOLBUTTONPROPERTIES::WorkerTextRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control)
{
    // A get answers with the worker's current text. A request that is neither a text get nor a
    // text set is left unhandled with 0.
    if (IsTextGet(request))
        return PutText(request, (control->m_worker.*Get)());
    if (!IsTextSet(request))
        return 0;
    (control->m_worker.*Set)(LineSafe(TextOf(request)));
    return 1;
}

BOOL WOLBUTTONPROPERTIES::FunctionRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control)
{
    if (IsTextGet(request))
        return PutText(request, a_BuildString(control->TargetNames()));
    if (!IsTextSet(request))
        return 0;
    // A set hands the text to a_FunctionChanged together with the current targets, connections and
    // requests.
    a_FunctionChanged(LineSafe(TextOf(request)).c_str(), control, control->TargetNames(), control->m_connections,
                      control->Requests());
    return 1;
}

BOOL WOLBUTTONPROPERTIES::PropertiesRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control)
{
    if (IsTextGet(request))
        return PutText(request, std::to_string(control->m_properties));
    int value = 0;
    // Text that does not start with a number returns 0 and keeps the old value; "12abc" still sets
    // 12.
    if (!IsTextSet(request) || sscanf(TextOf(request), "%d", &value) != 1)
        return 0;
    control->m_properties = value;
    return 1;
}

// "released,pressed" in hex sets both colours; the keyword has no value of its own, so it is
// saved empty beside the two colour lines.
BOOL WOLBUTTONPROPERTIES::TextColorRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control)
{
    if (IsTextGet(request))
        return PutText(request, "");
    if (!IsTextSet(request))
        return 0;
    unsigned released = 0;
    unsigned pressed = 0;
    // sscanf's count decides what changes. "ff" sets only the released colour, and "ff,ff00" sets
    // both. Unreadable text sets neither, yet the caption is still redrawn and the request counts
    // as handled.
    const int read = sscanf(TextOf(request), "%x,%x", &released, &pressed);
    if (read >= 1)
        control->m_releasedColor = released;
    if (read == 2)
        control->m_pressedColor = pressed;
    control->CaptionChanged();
    return 1;
}

template <COLORREF WOLBUTTONPROPERTIES::*Color>
BOOL WOLBUTTONPROPERTIES::CaptionColorRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control)
{
    bool changed = false;
    // The caption is redrawn only when ColorRow reports that the stored colour changed.
    const BOOL handled = ColorRow(request, control->*Color, changed);
    if (changed)
        control->CaptionChanged();
    return handled;
}

// ---- state ----------------------------------------------------------------------------------

bool WOLBUTTONPROPERTIES::SetBitmap(const std::string& name)
{
    CSharedBitmap& bitmap = SharedBitmap();
    if (name.empty()) {
        bitmap.Reset();
        return true;
    }
    bitmap = CSharedBitmap(name);
    // With no picture the size is left as it was.
    if (!bitmap)
        return false;
    // The button shows one face at half the picture's height.
    SetSize(bitmap.Picture()->GetWidth() / 2, bitmap.Picture()->GetHeight() / 2);
    Invalidate();
    return true;
}

long WOLBUTTONPROPERTIES::OnTimer(UINT, long)
{
    // Nothing is updated while the mouse is held, so a pending change waits for the release.
    if (m_captured)
        return 0;
    const uint32_t now = a_GetTickCount();
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps. Changes are
    // looked at once more than m_dwTimer ticks have passed.
    if (now - m_lastTick <= m_dwTimer)
        return 0;
    m_lastTick = now;
    // The window repaints only when the worker reports a change and a window exists.
    if (m_worker.TakeChange() && m_hWnd)
        m_hWnd->update();
    return 0;
}

// A connection event for an object this button is connected to binds its functions anew.
long WOLBUTTONPROPERTIES::OnSystem(UINT code, long param)
{
    if (code != SYSTEM_CONNECTION || !a_IsConnected(this, a_SystemObject(param), nullptr))
        return 0;
    // Sending the current target names back as a function line lets the keyword handler bind them
    // again.
    const std::string line = "function=" + a_BuildString(TargetNames());
    a_SendLine(m_hWnd, line.c_str());
    return 0;
}

// ---- window ---------------------------------------------------------------------------------

LRESULT WOLBUTTONPROPERTIES::WindowMessage(UINT message, WPARAM, LPARAM lParam)
{
    // Messages other than these two are not passed to the base and answer 0.
    if (message == WM_APP_CONTROLKIND)
        return kControlKind;
    if (message == WM_APP_OWNPROPDLG)
        OpenPropertyDialog(a_PropertyWindowField(lParam));
    return 0;
}

void WOLBUTTONPROPERTIES::OpenPropertyDialog(HWND* field)
{
    // An open dialog is reused; a new one opens only when the stored handle is no longer a window.
    // field may be null.
    if (!a_IsWindow(m_hPropertyWnd))
        m_hPropertyWnd = CWolButtonDlg::Open(this);
    if (field)
        *field = m_hPropertyWnd;
}

void WOLBUTTONPROPERTIES::SetPressed(bool pressed)
{
    // Repaints only on a real change.
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    if (m_hWnd)
        m_hWnd->repaint();
}

bool WOLBUTTONPROPERTIES::MouseMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (!m_captured)
            return false;  // goes to the page
        // While captured, the face shows pressed exactly while the pointer is over the button, so
        // sliding off shows it released.
        SetPressed(m_hWnd && m_hWnd->rect().contains(UnpackPoint(lParam)));
        return true;
    case WM_LBUTTONDOWN:
        // In edit mode, or with exactly the left button and Ctrl held, the press is left to the
        // page.
        if (m_nEditMark || wParam == (MK_LBUTTON | MK_CONTROL))
            return false;  // the page selects and moves the button
        m_captured = true;
        // Clearing m_pressed first makes SetPressed(true) see a change and repaint, even if the
        // flag was left set.
        m_pressed = false;
        SetPressed(true);
        return true;
    case WM_LBUTTONUP:
        // The release is handled even when no press was captured.
        Release();
        return true;
    default:
        return false;
    }
}

// Wherever the button is released: the question, the click command, the wake.
void WOLBUTTONPROPERTIES::Release()
{
    m_captured = false;
    // repaint is immediate, so the face shows released before the question box can block.
    SetPressed(false);
    // Any answer but IDYES stops here, with no click command and no wake.
    if (!m_confirm.empty() && a_MessageBox(m_confirm, MB_YESNO | kSecondButtonDefault, Caption()) != IDYES)
        return;
    RunClickCommand(ClickFallback::Nothing);
    m_worker.RequestWake();
}

void WOLBUTTONPROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    if (const KeloBitmap* bitmap = Bitmap()) {
        const int width = bitmap->GetWidth() / 2;
        const int height = bitmap->GetHeight();
        // The released face is the left half and the pressed face the right. For an 80-pixel-wide
        // picture each face is 40 wide, and the pressed one is taken from x 40 to 80.
        const int left = m_pressed ? width : 0;
        bitmap->Draw(dc, RECT{0, 0, width, height}, RECT{left, 0, left + width, height});
    } else {
        dc.setPen(Qt::black);
        dc.setBrush(Qt::white);
        // Without a bitmap, a black frame on white is drawn; the -1 keeps the right and bottom
        // edges inside the control's width and height.
        dc.drawRect(0, 0, m_rcPosition.right - m_rcPosition.left - 1, m_rcPosition.bottom - m_rcPosition.top - 1);
    }
    PaintReachability(dc, client);
    if (Caption().empty())
        return;
    QRect area(QPoint(0, 0), client);
    // The pressed caption moves one pixel right and down.
    if (m_pressed)
        area.translate(1, 1);
    // Without a font of its own, the painter's current font is used.
    if (HFONT font = Font())
        dc.setFont(*font);
    dc.setPen(ToQColor(m_pressed ? m_pressedColor : m_releasedColor));
    dc.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, a_AnsiToQString(Caption()));
}

// A button with a host to probe shows in its top right corner whether the host answers.
void WOLBUTTONPROPERTIES::PaintReachability(QPainter& dc, const QSize& client) const
{
    if (m_worker.Host().empty())
        return;
    constexpr int kMark = 8;
    // save and restore keep the mark's pen and brush from reaching the caption.
    dc.save();
    dc.setPen(Qt::black);
    // Green when the worker's last result is true, red otherwise. The mark is an 8-pixel circle 3
    // pixels in from the top and right edges.
    dc.setBrush(m_worker.LastResult() ? QColor(0, 170, 0) : QColor(200, 0, 0));
    dc.drawEllipse(client.width() - kMark - 3, 3, kMark, kMark);
    dc.restore();
}
