// Figures of the clipboard: 1,000 textboxes copied from one page and pasted onto another, timed
// to the painted client area, beside the bound: the same texts drawn with a bare painter into an
// image of the page (word wrap, same font) and the client area copied from it; and a text of
// 100,000 comment lines and one 10 MB comment line pasted, beside splitting the same text into
// lines by hand (the bound); and a 10 MB line the page reads (a keyword it does not know), beside
// converting the line to 8 bits and splitting it into keyword and value by hand. Each has the goal
// of staying within 2x of its bound. Each figure is the first run in a fresh
// process; the text pastes and their bound take turns, several times, and print the median with
// the lowest and highest.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "CPNDoc.h"
#include "CViewClipboard.h"
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TEXTBOXES = 1000;
constexpr int ROUNDS = 5;
constexpr int TURNS = 11;  // fresh processes per side for the text pastes, taken in turn

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Page : UpdatedPage {
    void Paint() const
    {
        QCoreApplication::processEvents();
        (void)scroller->viewport()->grab().toImage();
    }
};

// The clipboard text of a page of textboxes, as the copy makes it.
std::string CopiedText()
{
    Page page;
    char line[256];
    for (int i = 0; i < TEXTBOXES; ++i) {
        snprintf(line, sizeof line, "textbox=0 %d,%d,1x1 0 \"Channel %d\\ngain\" DejaVu Sans,10", (i % 20) * 100 + 4,
                 (i / 20) * 40 + 4, i);
        page.root.LoadLine(line);
    }
    page.view->SelectObjectsInRect(&page.root, RECT{0, 0, 4096, 4096});
    page.view->GetClipboard().OnEditCopy();
    return QGuiApplication::clipboard()->text().toStdString();
}

// Runs a text as the paste does, on a page without objects; the time of the lines alone.
double PasteText(const std::string& text)
{
    Page page;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    const auto start = Clock::now();
    page.view->GetClipboard().PasteFromClipboard(QPoint(20, 20));
    return Ms(start);
}

// The bound of a paste: the text split into lines by hand, each line kept as a string.
double SplitByHand(const std::string& text)
{
    const auto start = Clock::now();
    std::vector<std::string> lines;
    for (const char* at = text.data(), *end = text.data() + text.size(); at < end;) {
        const char* newline = static_cast<const char*>(memchr(at, '\n', size_t(end - at)));
        const char* stop = newline ? newline : end;
        lines.emplace_back(at, size_t(stop - at - (stop > at && stop[-1] == '\r')));
        at = stop + 1;
    }
    const double ms = Ms(start);
    return lines.empty() ? 0 : ms;
}

// The bound of a line the page reads: the clipboard's text turned into 8 bits, then the keyword
// and the value cut apart, each kept as a string.
double ConvertAndSplitByHand(const std::string& text)
{
    const QString clipboard = QString::fromStdString(text);
    const auto start = Clock::now();
    const QByteArray line = clipboard.toLatin1();
    const std::string_view view(line.constData(), size_t(line.size()));
    const size_t equals = view.find('=');
    const std::string keyword(view.substr(0, equals));
    const size_t end = std::min(view.find('\r'), view.find('\n'));
    const std::string value(view.substr(equals + 1, end - equals - 1));
    const double ms = Ms(start);
    return keyword.empty() || value.empty() ? 0 : ms;
}

// The bound of the textbox paste: the same 1,000 texts drawn with a bare painter into an image of
// the page's size (the empty page exists before, as on the other side), then the client area.
double DrawByHand()
{
    QImage page(2048, 2048, QImage::Format_RGB32);
    page.fill(QColor(0xc0, 0xc0, 0xc0));
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    (void)QFontMetrics(font).boundingRect(QRect(0, 0, 400, 400), flags, "Channel 1\ngain");  // fonts ready
    const auto start = Clock::now();
    {
        QPainter dc(&page);
        const QFontMetrics metrics(font);
        dc.setFont(font);
        dc.setPen(Qt::black);
        for (int i = 0; i < TEXTBOXES; ++i) {
            const QString caption = QString("Channel %1\ngain").arg(i);
            const QRect extent = metrics.boundingRect(QRect(0, 0, 4096, 4096), flags, caption);
            dc.drawText(QRect(QPoint((i % 20) * 100 + 24, (i / 20) * 40 + 24), extent.size()), flags, caption);
        }
    }
    QImage client(1280, 1024, QImage::Format_RGB32);
    QPainter(&client).drawImage(0, 0, page, 0, 0, client.width(), client.height());
    return Ms(start);
}

std::string Lines()
{
    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += ";line " + std::to_string(i) + "\r\n";
    return lines;
}

std::string LongLine()
{
    return ";" + std::string(10 * 1024 * 1024, 'v') + "\r\n";
}

std::string ReadLine()
{
    return "unknownkeyword=" + std::string(10 * 1024 * 1024, 'v') + "\r\n";
}

// `goal` 0: the ratio is shown without a goal.
void Print(const char* what, double ms, const char* boundName, double bound, double goal)
{
    printf("%-44s %9.1f ms   %-28s %8.1f ms   ratio %5.2f", what, ms, boundName, bound, ms / bound);
    if (goal > 0)
        printf(" (goal <= %.2f)%s", goal, ms / bound <= goal ? "" : "  MISSED");
    printf("\n");
}

// One measurement in this (fresh) process.
int MeasureOne(const std::string& what)
{
    if (what == "boxes") {
        const std::string copied = CopiedText();
        Page page;
        QGuiApplication::clipboard()->setText(QString::fromStdString(copied));
        const auto at = Clock::now();
        page.view->GetClipboard().PasteFromClipboard(QPoint(20, 20));
        page.Paint();
        ReportFigure("ms", Ms(at));
        ReportFigure("objects", double(page.view->GetSelection().size()));
        ReportFigure("bytes", double(copied.size()));
        return 0;
    }
    if (what == "bareboxes") {
        ReportFigure("ms", DrawByHand());
        return 0;
    }
    const bool bare = what.rfind("bare", 0) == 0;
    if (what.find("read") != std::string::npos) {
        const std::string text = ReadLine();
        ReportFigure("ms", bare ? ConvertAndSplitByHand(text) : PasteText(text));
        return 0;
    }
    const std::string text = what.find("lines") != std::string::npos ? Lines() : LongLine();
    ReportFigure("ms", bare ? SplitByHand(text) : PasteText(text));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty()) {
        return RunOffscreen(argc, argv, [&] {
            a_SetTraceSink([](HWND, const std::string&) {});
            const std::string folder =
                QDir::tempPath().toStdString() + "/kelonet-bench-clipboard-" + std::to_string(getpid());
            QDir().mkpath(QString::fromStdString(folder + "/Temp"));
            a_SetProgramFolder(folder.c_str());
            const int result = MeasureOne(what);
            ReportFigure("peak", double(PeakKiB()));
            QDir(QString::fromStdString(folder)).removeRecursively();
            return result;
        });
    }
    PrintMachineLoad();
    const FreshRun boxes = RunFresh("boxes");
    const FreshRun bareBoxes = RunFresh("bareboxes");
    if (!boxes.ok || !bareBoxes.ok)
        return 1;
    printf("paste of %.0f textboxes (%.0f bytes of clipboard text), page in a 1280x1024 client; each figure the first "
           "in a fresh process\n",
           boxes["objects"], boxes["bytes"]);
    Print("paste to the painted page", boxes["ms"], "bare painter, same texts", bareBoxes["ms"], 0);
    const struct {
        const char* what;
        const char* title;
        const char* bound;
    } texts[] = {{"lines", "paste of 100,000 comment lines", "split into lines by hand"},
                 {"long", "paste of a 10 MB comment line", "split into lines by hand"},
                 {"read", "paste of a 10 MB line the page reads", "converted and split by hand"}};
    for (const auto& text : texts) {
        const InTurn runs = RunInTurn(TURNS, text.what, std::string("bare") + text.what);
        if (!runs.Ok())
            return 1;
        const Spread ours = runs.Ours("ms"), bound = runs.Bound("ms"), ratio = runs.Ratio("ms");
        printf("%-44s %9.1f ms (%.1f-%.1f)   %-28s %8.1f ms (%.1f-%.1f)   ratio %5.2f (%.2f-%.2f) "
               "(goal <= 2.00)%s\n",
               text.title, ours.median, ours.low, ours.high, text.bound, bound.median, bound.low, bound.high, ratio.median,
               ratio.low, ratio.high, ratio.median <= 2.0 ? "" : "  MISSED");
    }
    printf("peak memory of the textbox paste's process: %.0f KiB\n", boxes["peak"]);
    return 0;
}
