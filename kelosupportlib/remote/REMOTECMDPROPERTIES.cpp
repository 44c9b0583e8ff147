/*
 * Runs the remote-command control. OnTimer starts the check job once per CHECK_PERIOD_MS, starts
 * the main command when the check's output changed, and parses main-command output into m_list
 * once it is ready. Jobs run on their own threads and write only into the Shared block under its
 * mutex; OnTimer reads and clears its flags. A mouse press marks a row, and the release folds a
 * header or hands "play=" with the message's path to the parent. PaintFace draws either a waiting
 * box or the title and the rows.
 */
#include "remote/REMOTECMDPROPERTIES.h"

#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "CommonRow.h"
#include "MouseMessages.h"
#include "SplitCommandLine.h"
#include "TextRequest.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cstring>

namespace {

constexpr uint32_t kInterval = 250;
const QColor kBoxFill(198, 198, 198, 105);
const QColor kListFill(170, 213, 255);
const QColor kHeaderFill(117, 186, 255);
const QColor kPressedFill(69, 154, 207);

QFont ListFont()
{
    QFont font("Tahoma");
    font.setPointSize(9);
    font.setBold(true);
    return font;
}

void RoundedBox(QPainter& dc, const QRectF& box)
{
    QPainterPath path;
    // Corners have radius 5 and need antialiasing; PaintFace turns antialiasing off again before
    // drawing the rows.
    path.addRoundedRect(box, 5, 5);
    dc.setRenderHint(QPainter::Antialiasing, true);
    dc.fillPath(path, kBoxFill);
    dc.setPen(QPen(Qt::black, 3));
    dc.drawPath(path);
}

// Tab stops at 5 and 120 pixels, as the rows lay their texts out.
void DrawTabbed(QPainter& dc, const QRect& rect, const QString& text, int flags)
{
    QTextOption option;
    option.setTabs({QTextOption::Tab(5, QTextOption::LeftTab), QTextOption::Tab(120, QTextOption::LeftTab)});
    option.setAlignment(Qt::Alignment(flags));
    dc.drawText(QRectF(rect), text, option);
}

// Every drawn text is cut to its first 127 characters.
QString Cut(QString text) { return text.left(127); }

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

std::string WithoutLineEnds(std::string text)
{
    // Strips every trailing '\n' and '\r', so a check output ending in "\r\n" fits on the title
    // line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

template <BOOL (*Handler)(REQUESTITEM*, REMOTECMDPROPERTIES*)>
constexpr auto Row = &KeywordRow<REMOTECMDPROPERTIES, Handler>;

const CONTROLKEYWORD REMOTECMDPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    CommonRow::BackgroundColor,
    CommonRow::Bitmap,
    CommonRow::Caption,
    {"checkfile", Row<&CheckFileRow>, KW_SAVED},
    {"command", Row<&CommandRow>, KW_SAVED},
    {"filetime", Row<&FileTimeRow>, KW_RUNTIME},
    CommonRow::Font,
    CommonRow::Interval,
    CommonRow::Layer,
    CommonRow::Level,
    {"play", Row<&PlayRow>, KW_RUNTIME},
    CommonRow::TextColor,
    CommonRow::End,
};

const CUserControl::Keywords REMOTECMDPROPERTIES::KEYWORDS{s_keywords, Lookup::Linear,
                                                           "RemoteCmd Keyword not found: %s\n"};

REMOTECMDPROPERTIES::REMOTECMDPROPERTIES() : CUserControl(KEYWORDS) { m_dwTimer = kInterval; }

// The jobs' destructors kill their programs and join their threads before the control goes.
REMOTECMDPROPERTIES::~REMOTECMDPROPERTIES()
{
    // Both jobs are cancelled before either is reset, so the run job is already told to stop while
    // the check job's destructor waits.
    if (m_checkJob)
        m_checkJob->Cancel();
    if (m_runJob)
        m_runJob->Cancel();
    m_checkJob.reset();
    m_runJob.reset();
}

// Output is still empty at creation, so Parse leaves the list empty and the first paint shows the
// "Waiting..." box.
void REMOTECMDPROPERTIES::OnCreate(const CREATESTRUCT&) { TakeOutput(); }

std::string REMOTECMDPROPERTIES::FileTime() const
{
    // fileTime is written by the check job's thread, so it is copied under the lock.
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->fileTime;
}

bool REMOTECMDPROPERTIES::IsBusy() const
{
    // A refused command line leaves the slot empty, which does not count as busy.
    return (m_checkJob && !m_checkJob->IsFinished()) || (m_runJob && !m_runJob->IsFinished());
}

// Whether a command of a control the module made still runs: for a test that loads the module and
// waits for the command it started.
MODULE_EXPORT bool RemoteCmdBusyOfModule(const REMOTECMDPROPERTIES* control) { return control->IsBusy(); }

// ---- keywords -------------------------------------------------------------------------------

BOOL REMOTECMDPROPERTIES::CheckFileRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control)
{
    return TextRow(request, control->m_checkCommand);
}

// The main command does not start when it is set: it waits for the next changed check.
BOOL REMOTECMDPROPERTIES::CommandRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control)
{
    return TextRow(request, control->m_command);
}

BOOL REMOTECMDPROPERTIES::FileTimeRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control)
{
    if (!IsTextGet(request))
        return 0;
    const std::string fileTime = control->FileTime();
    // Writes only a file time that differs from the caller's buffer; 0 means unchanged.
    if (fileTime == static_cast<const char*>(request->pValue))
        return 0;
    return PutText(request, fileTime);
}

BOOL REMOTECMDPROPERTIES::PlayRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control)
{
    if (!IsTextSet(request))
        return 0;
    control->m_play = TextOf(request);
    return 1;
}

// ---- the cycle ------------------------------------------------------------------------------

long REMOTECMDPROPERTIES::OnTimer(UINT, long)
{
    // While the control's window holds the mouse grab, the whole tick is skipped: no check starts
    // and no output is taken until the grab ends.
    if (m_hWnd && QWidget::mouseGrabber() == m_hWnd)
        return 0;
    const uint32_t now = a_GetTickCount();
    bool changed = false;
    // Unsigned subtraction survives the tick count wrapping. Example: m_lastCheck 4294967000 and
    // now 60000 give 60296, past the period. With m_lastCheck at 0, the first tick checks at once
    // unless the tick count is still within its first 60 s.
    if (now - m_lastCheck > CHECK_PERIOD_MS) {
        m_lastCheck = now;
        // A check still running from the last period is left alone, but the period restarts
        // anyway.
        if (!m_checkJob || m_checkJob->IsFinished())
            StartCheck();
    } else {
        // The change flag is read only on ticks that start no check. exchange clears it, so each
        // change starts one main command.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        changed = std::exchange(m_shared->checkChanged, false);
    }
    if (changed)
        StartMainCommand();
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Cleared as it is read, so each output is parsed once.
        ready = std::exchange(m_shared->outputReady, false);
    }
    if (ready)
        TakeOutput();
    return 0;
}

void REMOTECMDPROPERTIES::StartJob(std::unique_ptr<CCommandJob>& job, const std::string& line, TakeStep take)
{
    // Resetting ends any earlier job in this slot (its destructor kills and joins it). A refused
    // line leaves the slot empty.
    job.reset();
    std::optional<std::vector<std::string>> argv = SplitCommandLine(line);
    if (!argv) {
        TRACE("RemoteCmd: command line refused: %s\n", line.c_str());
        return;
    }
    // The callback holds its own shared_ptr, so the shared block stays alive for as long as the
    // callback needs it.
    std::shared_ptr<Shared> shared = m_shared;
    job = std::make_unique<CCommandJob>(std::move(*argv), [shared, take](CommandResult&& result) {
        // A failed run writes nothing, so a failed check never starts the main command and a
        // failed main command keeps the old list.
        if (!result.Succeeded())
            return;
        std::lock_guard<std::mutex> lock(shared->mutex);
        take(*shared, std::move(result.output));
    });
}

void REMOTECMDPROPERTIES::StartCheck()
{
    StartJob(m_checkJob, m_checkCommand, [](Shared& shared, std::string&& output) {
        // Only output that differs from the stored one sets checkChanged, so the same output every
        // minute runs nothing.
        if (output != shared.fileTime) {
            shared.fileTime = std::move(output);
            shared.checkChanged = true;
        }
    });
}

// A main command still running from an earlier change is ended: the newer change wins.
void REMOTECMDPROPERTIES::StartMainCommand()
{
    StartJob(m_runJob, m_command, [](Shared& shared, std::string&& output) {
        // Replaces any output not yet taken; outputReady makes OnTimer parse it at its next tick.
        shared.output = std::move(output);
        shared.outputReady = true;
    });
}

void REMOTECMDPROPERTIES::TakeOutput()
{
    std::string output;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // The swap empties the shared output, so the lock is held only for the swap and Parse runs
        // outside it.
        output.swap(m_shared->output);
    }
    // Both prefixes are read from the settings at each parse, so a changed setting applies from
    // the next output.
    m_list.Parse(output, CSettingsProfile::Read(KeloSupportSettings::REMOTE_PREFIX),
                 CSettingsProfile::Read(KeloSupportSettings::LOCAL_PREFIX));
    Invalidate();
}

// ---- mouse ----------------------------------------------------------------------------------

bool REMOTECMDPROPERTIES::MouseMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int y = UnpackPoint(lParam).y();
    switch (message) {
    case WM_LBUTTONDOWN:
        // Only a message row draws a pressed band, so only a press on a message repaints.
        m_pressedRow = m_list.HitTest(y);
        if (m_pressedRow >= 0 && m_list.Messages()[size_t(m_pressedRow)].kind == REMOTECMDMESSAGE::MESSAGE)
            Invalidate();
        return false;  // the page still sees the press in design mode
    case WM_LBUTTONUP:
        // While m_nEditMark is set, or when wParam is exactly MK_LBUTTON|MK_CONTROL, the release
        // passes on untouched.
        if (m_nEditMark || wParam == (MK_LBUTTON | MK_CONTROL))
            return false;
        Click(y);
        return true;
    default:
        return false;
    }
}

void REMOTECMDPROPERTIES::Click(int y)
{
    // The row under the release acts, even when the press marked a different row.
    const bool wasPressed = m_pressedRow >= 0;
    m_pressedRow = -1;
    const int row = m_list.HitTest(y);
    if (row < 0) {
        // The repaint only clears a pressed band.
        if (wasPressed)
            Invalidate();
        return;
    }
    const REMOTECMDMESSAGE& message = m_list.Messages()[size_t(row)];
    if (message.kind == REMOTECMDMESSAGE::HEADER) {
        if (m_list.Fold(row))
            Invalidate();
        return;
    }
    // The path may be the one taken over from an earlier line when this line had none.
    const std::string line = "play=" + message.path;
    a_LoadLine(m_pParent, line.c_str());
    Invalidate();
}

// ---- painting -------------------------------------------------------------------------------

void REMOTECMDPROPERTIES::PaintRow(QPainter& dc, const REMOTECMDMESSAGE& message, int top, int width,
                                   bool pressed) const
{
    // Inset 3 pixels on each side; the height is 25 or 50 from Height.
    const QRect band(3, top, width - 6, message.Height());
    if (message.kind == REMOTECMDMESSAGE::HEADER) {
        dc.fillRect(band, kHeaderFill);
        dc.drawText(band, Qt::AlignCenter, Cut(Local(message.key)));
        return;
    }
    if (pressed)
        dc.fillRect(QRect(3, top + 3, width - 6, 44), kPressedFill);
    if (message.length) {
        // Length counts 16,000 per second, so 960000 is one minute. Example: 2,000,000 gives 2
        // minutes and 125 seconds, which is 5 past the minute, so "2:05 min".
        const QString text = QString::asprintf("\t%s\t%d:%02d min\n\t\t%s\t-> %s", message.text1.c_str(),
                                               message.length / 960000, (message.length / 16000) % 60,
                                               message.text2.c_str(), message.text3.c_str());
        DrawTabbed(dc, band, Cut(text), Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        const QString text =
            QString::asprintf("\t%s\t%s\t%s", message.text1.c_str(), message.text2.c_str(), message.text3.c_str());
        // Without a length the three texts share one line, centred across the row.
        DrawTabbed(dc, band, Cut(text), Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

void REMOTECMDPROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    const int width = client.width();
    const int height = client.height();
    dc.save();
    dc.setFont(ListFont());
    if (m_list.IsEmpty()) {
        // Example: a 400×300 client puts the 200×50 box at (100,125).
        const QRect box(width / 2 - 100, height / 2 - 25, 200, 50);
        RoundedBox(dc, box);
        dc.drawText(box, Qt::AlignCenter, "Waiting...");
        dc.restore();
        return;
    }
    dc.fillRect(QRect(QPoint(0, 0), client), kListFill);
    const QRect title(3, 3, width - 6, 44);
    RoundedBox(dc, title);
    const std::string text = "Zuletzt aktualisiert am " + WithoutLineEnds(FileTime()) + " Seite ";
    // The page shows m_page + 1, so page 0 reads as 1.
    dc.drawText(title, Qt::AlignCenter, Cut(QString::asprintf("%s %d", text.c_str(), m_page + 1)));
    dc.setRenderHint(QPainter::Antialiasing, false);
    int top = CRemoteCmdList::TITLE_HEIGHT;
    const auto& messages = m_list.Messages();
    // Painting stops at the first row whose top is past the client height. Folded rows add 0 to
    // top and are not drawn.
    for (size_t i = 0; i < messages.size() && top < height; ++i) {
        if (messages[i].Height() > 0)
            PaintRow(dc, messages[i], top, width, int(i) == m_pressedRow);
        top += messages[i].Height();
    }
    dc.restore();
}
