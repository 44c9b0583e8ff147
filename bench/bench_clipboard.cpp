// Figures of the clipboard: 1,000 textboxes copied from one page and pasted onto another, timed
// to the painted client area (paste and one repaint) beside the plain repaint of the same page
// (whole page composed again and the client area painted); and a text of 100,000 lines and one
// of a 10 MB line pasted, beside reading the same text as a project text file, with the goal of
// staying within 2x of it.
#include "BenchSupport.h"
#include "CPNDoc.h"
#include "CProjectReader.h"
#include "CViewClipboard.h"
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TEXTBOXES = 1000;
constexpr int ROUNDS = 5;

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

// The same text read as a project text file through the document's reader into the root.
double ReadAsFile(const std::string& text, const std::string& file)
{
    std::ofstream(file, std::ios::binary) << text;
    CDocumentHost root;
    const auto start = Clock::now();
    CProjectReader([&root](const char* line) { root.LoadLine(line); }).LoadTextFile(file);
    return Ms(start);
}

// `goal` 0: the ratio is shown without a goal.
void Print(const char* what, double ms, const char* boundName, double bound, double goal)
{
    printf("%-44s %9.1f ms   %-28s %8.1f ms   ratio %5.2f", what, ms, boundName, bound, ms / bound);
    if (goal > 0)
        printf(" (goal <= %.2f)%s", goal, ms / bound <= goal ? "" : "  MISSED");
    printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    a_SetTraceSink([](HWND, const std::string&) {});
    const std::string folder = QDir::tempPath().toStdString() + "/kelonet-bench-clipboard";
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder + "/Temp"));
    a_SetProgramFolder(folder.c_str());

    const std::string copied = CopiedText();
    double pasted = 0, repaint = 0;
    size_t objects = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        Page page;
        QGuiApplication::clipboard()->setText(QString::fromStdString(copied));
        auto at = Clock::now();
        page.view->GetClipboard().PasteFromClipboard(QPoint(20, 20));
        page.Paint();
        pasted += Ms(at);
        objects = page.view->GetSelection().size();
        at = Clock::now();
        page.view->RebuildBackground(nullptr);
        page.Paint();
        repaint += Ms(at);
    }
    printf("paste of %zu textboxes (%zu bytes of clipboard text), page in a 1280x1024 client\n", objects,
           copied.size());
    Print("paste to the painted page", pasted / ROUNDS, "plain repaint of the page", repaint / ROUNDS, 0);

    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += ";line " + std::to_string(i) + "\r\n";
    const std::string longLine = ";" + std::string(10 * 1024 * 1024, 'v') + "\r\n";
    const std::pair<const char*, const std::string*> texts[] = {{"paste of 100,000 lines", &lines},
                                                                 {"paste of a 10 MB line", &longLine}};
    for (const auto& [what, text] : texts) {
        double paste = 0, read = 0;
        for (int i = 0; i < ROUNDS; ++i) {
            paste += PasteText(*text);
            read += ReadAsFile(*text, folder + "/Temp/text.pn");
        }
        Print(what, paste / ROUNDS, "same text read as a file", read / ROUNDS, 2.0);
    }
    printf("peak memory: %ld KiB\n", PeakKiB());
    QDir(QString::fromStdString(folder)).removeRecursively();
    return 0;
}
