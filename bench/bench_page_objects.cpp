// Figures of a page of drawn objects: 1,000 textboxes and 100 pictures made from their lines and
// painted for the first time (time to the painted client area, and the peak memory it took), the
// whole page composed again, and the client area repainted. Beside them a bare painter loop that
// reads the same pictures and draws the same texts (same fonts, word wrap) and pictures into an
// image of the page's size, then shows the client area from it, as the page's first paint does; the
// goal is within 2x of that loop. Page and loop each run first in a fresh process that has shown
// its window (whose painting starts the painter's threads), taking turns in alternating order, many
// times: a process of either side now and then runs a third slower as a whole (the machine's other
// work), so a few processes per side give a median that swings.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TEXTBOXES = 1000;
constexpr int PICTURES = 100;
constexpr int ROUNDS = 11;
constexpr QSize CLIENT(1280, 1024);
const char* const FONT_TEXT = "DejaVu Sans,10";

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct TextItem {
    QPoint at;
    QString caption;
};

struct PictureItem {
    QPoint at;
    std::string file;
};

// 20 columns of textboxes with two wrapped lines each, and a 10 by 10 grid of 64x48 pictures.
struct PageContent {
    std::vector<TextItem> texts;
    std::vector<PictureItem> pictures;

    // `write`: make the picture files too.
    PageContent(const std::string& folder, bool write)
    {
        for (int i = 0; i < TEXTBOXES; ++i)
            texts.push_back({QPoint((i % 20) * 100 + 4, (i / 20) * 40 + 4),
                             QString("Channel %1\tgain\nzone %2").arg(i).arg(i % 7)});
        for (int i = 0; i < PICTURES; ++i) {
            const std::string file = folder + "/Bitmaps/bench" + std::to_string(i) + ".png";
            if (write) {
                QImage picture(64, 48, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
                picture.save(QString::fromStdString(file));
            }
            pictures.push_back({QPoint((i % 10) * 200 + 20, (i / 10) * 200 + 60), file});
        }
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        char line[512];
        for (const TextItem& text : texts) {
            std::string caption = text.caption.toStdString();
            for (size_t at; (at = caption.find_first_of("\n\t")) != std::string::npos;)
                caption.replace(at, 1, caption[at] == '\n' ? "\\n" : "\\t");
            snprintf(line, sizeof line, "textbox=0 %d,%d,1x1 0 \"%s\" %s", text.at.x(), text.at.y(), caption.c_str(),
                     FONT_TEXT);
            lines.push_back(line);
        }
        for (const PictureItem& picture : pictures) {
            snprintf(line, sizeof line, "bitmap=0 %d,%d,1x1,%s", picture.at.x(), picture.at.y(), picture.file.c_str());
            lines.push_back(line);
        }
        return lines;
    }
};

// What the page does, without objects: read the pictures, then draw the background colour, the
// texts and the pictures into an image of the page's size.
double BareLoop(const PageContent& content, QSize pageSize, bool readPictures, std::vector<QImage>& pictures,
                QImage& page)
{
    const auto start = Clock::now();
    if (readPictures) {
        pictures.clear();
        for (const PictureItem& picture : content.pictures)
            pictures.emplace_back(QString::fromStdString(picture.file));
    }
    if (page.size() != pageSize)
        page = QImage(pageSize, QImage::Format_RGB32);  // a second drawing reuses the image, as the page does
    QPainter dc(&page);
    dc.fillRect(page.rect(), QColor(0xc0, 0xc0, 0xc0));
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    const QFontMetrics metrics(font);
    dc.setFont(font);
    dc.setPen(Qt::black);
    for (const TextItem& text : content.texts) {
        const QRect extent = metrics.boundingRect(QRect(0, 0, 4096, 4096), flags, text.caption);
        dc.drawText(QRect(text.at, extent.size()), flags, text.caption);
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        dc.drawImage(content.pictures[i].at, pictures[i]);
    dc.end();
    return Ms(start);
}

// The client area shown from the drawn page: a new image of the client's size that the visible
// part is copied into, as the page's first paint (and a repaint) makes one.
QImage ShowClient(const QImage& page)
{
    QImage shown(CLIENT, QImage::Format_RGB32);
    QPainter(&shown).drawImage(0, 0, page, 0, 0, shown.width(), shown.height());
    return shown;
}

using Page = UpdatedPage;

// As a project opens: no layer shown while its lines are read, then the saved one, shown until
// the client area is painted. `made` is the time the lines took.
double OpenPage(Page& page, const std::vector<std::string>& lines, double& made)
{
    const auto start = Clock::now();
    page.layers.SelectLayer(-1, false);
    page.root.SetLoadCode(1);
    for (const std::string& line : lines)
        page.root.LoadLine(line.c_str());
    page.root.SetLoadCode(0);
    made = Ms(start);
    page.layers.SelectLayer(0, false);
    page.view->ShowActiveLayer();
    QCoreApplication::processEvents();
    const QImage shown = page.scroller->viewport()->grab().toImage();
    return shown.isNull() ? 0 : Ms(start);
}

// A picture of none of the page's objects, read before the page opens.
std::string ReadyPicture(const std::string& folder)
{
    return folder + "/Bitmaps/ready.png";
}

// The program has its fonts and its picture reader (the image format plug-ins) ready long before
// a project opens: both sides start with them.
void ReadyFontsAndPictures(const std::string& folder)
{
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    (void)QFontMetrics(font).boundingRect(QRect(0, 0, 400, 400), Qt::TextWordWrap, "Channel 1\tgain\nzone 1");
    (void)QImage(QString::fromStdString(ReadyPicture(folder)));
}

int MeasurePage(const std::string& folder)
{
    ReadyFontsAndPictures(folder);
    a_SetProgramFolder(folder.c_str());
    const PageContent content(folder, false);
    const std::vector<std::string> lines = content.Lines();
    Page page;
    ReportFigure("width", page.view->GetPageSize().width());
    ReportFigure("height", page.view->GetPageSize().height());
    const long peakBefore = PeakKiB();
    double made = 0;
    const Stopwatch open;
    OpenPage(page, lines, made);
    open.Report("open");
    ReportFigure("made", made);
    ReportFigure("peak", double(PeakKiB() - peakBefore));
    const Stopwatch compose;
    page.view->RebuildBackground(nullptr);
    QCoreApplication::processEvents();
    compose.Report("draw");
    const Stopwatch client;
    const QImage again = page.scroller->viewport()->grab().toImage();
    client.Report("client");
    return again.isNull() ? 1 : 0;
}

int MeasureBare(const std::string& folder, QSize pageSize)
{
    ReadyFontsAndPictures(folder);
    const PageContent content(folder, false);
    std::vector<QImage> pictures;
    QImage page(pageSize, QImage::Format_RGB32);  // the empty page exists before the project opens, on both sides
    page.fill(QColor(0xc0, 0xc0, 0xc0));
    // The window the page is shown in exists before the project opens, on both sides: a client
    // area with scroll bars over a page of the page's size, painted once.
    QScrollArea window;
    window.setWidget(new QWidget);
    window.widget()->resize(pageSize);
    window.resize(CLIENT);
    window.show();
    QCoreApplication::processEvents();
    const Stopwatch open;
    BareLoop(content, pageSize, true, pictures, page);
    const QImage first = ShowClient(page);
    open.Report("open");
    const Stopwatch draw;
    BareLoop(content, pageSize, false, pictures, page);
    draw.Report("draw");
    const Stopwatch client;
    const QImage again = ShowClient(page);
    client.Report("client");
    return first.isNull() || again.isNull() ? 1 : 0;
}

void Print(const char* what, const std::vector<FreshRun>& page, const std::vector<FreshRun>& bare,
           const std::string& figure, const std::string& bound)
{
    const Spread ratio = RatioOf(page, figure, bare, bound);
    printf("%s\n  %s ms   bare loop %s ms   ratio %s (goal <= 2.00)%s\n  CPU %s / %s ms\n", what,
           SpreadOf(page, figure).Text("%.1f").c_str(), SpreadOf(bare, bound).Text("%.1f").c_str(),
           ratio.Text().c_str(), ratio.median <= 2.0 ? "" : "  MISSED",
           SpreadOf(page, figure + "_cpu").Text("%.1f").c_str(), SpreadOf(bare, bound + "_cpu").Text("%.1f").c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && !rest.empty()) {
        return RunOffscreen(argc, argv, [&] {
            if (what == "page")
                return MeasurePage(rest[0]);
            return rest.size() == 3 ? MeasureBare(rest[0], QSize(std::atoi(rest[1].c_str()), std::atoi(rest[2].c_str())))
                                    : 2;
        });
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);  // writes the pictures
    const std::string folder = QDir::tempPath().toStdString() + "/kelonet-bench-page-objects";
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder + "/Bitmaps"));
    const PageContent content(folder, true);
    QImage(1, 1, QImage::Format_RGB32).save(QString::fromStdString(ReadyPicture(folder)));

    PrintMachineLoad();
    // A first page run gives the page's size, which the bound draws.
    const FreshRun sized = RunFresh("page", {folder});
    if (!sized.ok)
        return 1;
    const std::vector<std::string> bareArgs{folder, std::to_string(int(sized["width"])),
                                            std::to_string(int(sized["height"]))};
    const std::vector<std::vector<FreshRun>> runs =
        RunInTurns({{"page", {folder}}, {"bare", bareArgs}}, ROUNDS, TurnOrder::Alternating);
    if (runs.empty())
        return 1;
    const std::vector<FreshRun>& page = runs[0];
    const std::vector<FreshRun>& bare = runs[1];
    printf(
        "page %.0fx%.0f, client %dx%d: %d textboxes, %d pictures; %zu lines made into objects in %.1f ms;\n"
        "each figure the first in a fresh process, median of %d processes taken in turn (lowest-highest)\n",
        page[0]["width"], page[0]["height"], CLIENT.width(), CLIENT.height(), TEXTBOXES, PICTURES,
        content.Lines().size(), Median(page, "made"), ROUNDS);
    Print("open and first paint (lines, objects, page, client)", page, bare, "open", "open");
    Print("whole page composed again (every object drawn)", page, bare, "draw", "draw");
    Print("client area repaint (from the composed page)", page, bare, "client", "client");
    printf("peak memory of the first open: %+.0f KiB\n", Median(page, "peak"));
    QDir(QString::fromStdString(folder)).removeRecursively();
    return 0;
}
